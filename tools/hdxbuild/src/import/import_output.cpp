/*
 * Gives importers a shared set of output options and turns the parsed values into a folder on
 * disk. The options are bound to an ImportOutput that is filled only when the command line is
 * parsed, so that object has to live until then; afterwards one call picks the folder and writes
 * the library into it.
 */
#include "import/import_output.h"

#include <cstdlib>

namespace hdx {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

void add_output_options(CLI::App& cmd, ImportOutput& out, std::string default_name) {
  out.name = std::move(default_name);
  cmd.add_option("-o,--output", out.folder, "Folder for the library (created if missing)");
  cmd.add_flag("--install", out.install, "Write the library to $XDG_DATA_HOME/lumo/NAME/, where lumo finds it");
  cmd.add_option("--name", out.name, "The library's name (its configuration file is NAME.cfg)")
      ->capture_default_str();
}

std::filesystem::path output_folder(const ImportOutput& out) {
  // A folder given with -o wins over --install, and the library's name is then no part of the
  // path.
  if (!out.folder.empty()) return out.folder;
  if (!out.install) throw BuildError("say where the library goes: -o FOLDER or --install");
  // XDG: an unset or relative XDG_DATA_HOME means ~/.local/share.
  std::filesystem::path data = env("XDG_DATA_HOME");
  if (data.empty() || data.is_relative()) {
    const std::string home = env("HOME");
    if (home.empty()) throw BuildError("--install: neither XDG_DATA_HOME nor HOME is set");
    data = std::filesystem::path(home) / ".local" / "share";
  }
  // With HOME=/home/u, no XDG_DATA_HOME and the name info, this gives
  // /home/u/.local/share/lumo/info.
  return data / "lumo" / out.name;
}

std::filesystem::path write_imported_library(const Library& lib, const ImportOutput& out) {
  const auto folder = output_folder(out);
  // Nothing reads the bytes back, so each file is held only while written.
  write_library(lib, folder, {.base_name = out.name, .trailer = false, .keep_bytes = false});
  return folder;
}

}  // namespace hdx
