// lumo: the program. Reads the command line before the terminal is touched,
// then runs the reader on the real terminal. --help, --version and --list
// answer on standard output and never touch the terminal.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/library_path.h"
#include "platform/state_dirs.h"
#include "platform/terminal/terminal_pc.h"
#include "reader/control/preferences.h"
#include "reader/control/usage_text.h"
#include "reader/reader.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lumo::ParsedOptions parsed = lumo::parse_options(args);
  if (parsed.invalid_option) {
    std::fputs(lumo::invalid_option_message(*parsed.invalid_option).c_str(), stderr);
    return 0;
  }
  const lumo::Options& options = parsed.options;
  if (options.show_help || options.show_version || options.list_libraries) {
    if (options.show_help) std::fputs(lumo::usage_text().c_str(), stdout);
    if (options.show_version) std::fputs(lumo::version_text().c_str(), stdout);
    if (options.list_libraries) std::fputs(lumo::library_listing(lumo::LibraryPath().list()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  lumo::Options given = options;
  // The preferences, under the options given; what is wrong in them is told
  // here, while the standard error is still the terminal's.
  if (const std::string dir = lumo::reader_config_dir(); !dir.empty()) {
    if (lumo::InputFile file = lumo::FileSystem().open_read(dir + "/lumo.toml")) {
      const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(file.size(), 0, 1 << 16));
      std::string text(size, '\0');
      text.resize(file.read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
      std::vector<std::string> problems;
      lumo::parse_preferences(text, dir + "/lumo.toml", problems).apply_to(given);
      for (const std::string& problem : problems) std::fprintf(stderr, "lumo: %s\n", problem.c_str());
    }
  }
  lumo::TerminalPc pc;
  pc.set_centred(given.center);
  lumo::Reader reader(pc);
  reader.startup.run(given);
}
