// hdxbuild: builds a library from its sources, stamps files with the
// verification trailer, and turns a library back into sources.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "hdx/extract.h"
#include "hdx/library.h"
#include "hdx/sources.h"
#include "hdx/trailer.h"
#include "html/html_command.h"
#include "import/document_importers.h"
#include "index/index_command.h"

namespace {

constexpr int kExitFailure = 1;  // a fault in the sources or the files
constexpr int kExitUsage = 2;    // a bad command line

// Serves both `build` and `check`: the sources are read the same way, and `check_only` decides
// whether anything is written. Failures are not handled here but leave as exceptions, which main
// turns into messages and exit status 1.
int build(const std::string& sources, const std::string& out, bool trailer, const std::string& base_name,
          bool check_only) {
  hdx::Sources src = hdx::read_sources(sources);
  // Printed before the library is built, so the notes still reach the user when a later step
  // throws. They go to stderr and leave the exit status at 0.
  for (const auto& line : src.notes.lines()) std::cerr << "hdxbuild: " << line << "\n";
  // A base name from the command line wins over the one read with the sources. With `-b foo` the
  // name is foo; without `-b` the string is empty and `src.base_name` is used.
  hdx::WriteOptions opt{
      .base_name = base_name.empty() ? src.base_name : base_name, .trailer = trailer, .keep_bytes = false};
  // The library is built and the result dropped, so a fault that shows up only while building is
  // still reported. `out` is not used on this path, which is why `check` can pass an empty one.
  if (check_only) {
    hdx::build_library(src.library, opt);
    return 0;
  }
  const auto built = hdx::write_library(src.library, out, opt);
  std::size_t docs = built.places.size() + built.user_places.size();
  std::cout << "hdxbuild: wrote " << built.files.size() << " files with " << docs << " documents to " << out << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"hdxbuild: build a document library from plain-text sources, stamp files with the\n"
               "verification trailer, or turn a library back into sources."};
  // Exactly one subcommand must be given; a bare `hdxbuild` is a parse error and ends with status
  // 2.
  app.require_subcommand(1);
  app.set_version_flag("--version", "hdxbuild 1.0");

  // The options keep references to these variables and fill them during the parse, so they must
  // live in main's scope until the command has run.
  std::string sources, out, base_name;
  bool trailer = false;
  auto* build_cmd = app.add_subcommand("build", "Build the library described by SOURCES/library.toml into a folder");
  // The folder is tested during the parse, so a missing one counts as a bad command line (status
  // 2), not as faulty sources (status 1).
  build_cmd->add_option("sources", sources, "Source folder holding library.toml")->required()->check(CLI::ExistingDirectory);
  build_cmd->add_option("-o,--output", out, "Output folder (created if missing)")->required();
  build_cmd->add_flag("-t,--trailer", trailer, "End every output file with the 14-byte verification trailer");
  build_cmd->add_option("-b,--base-name", base_name, "Base name of the configuration file (default: the manifest's, else lumo)");

  std::string check_sources;
  auto* check_cmd = app.add_subcommand("check", "Read and check the sources without writing anything");
  check_cmd->add_option("sources", check_sources, "Source folder holding library.toml")->required()->check(CLI::ExistingDirectory);

  std::vector<std::string> stamp_files;
  auto* stamp_cmd = app.add_subcommand("stamp", "Append the verification trailer to existing files");
  stamp_cmd->add_option("files", stamp_files, "Files to stamp")->required();

  std::string config, extract_out;
  bool force = false;
  auto* extract_cmd = app.add_subcommand("extract", "Turn a library (configuration and volumes) back into sources");
  extract_cmd->add_option("config", config, "The library's configuration file (for example lumo.cfg)")->required()->check(CLI::ExistingFile);
  extract_cmd->add_option("-o,--output", extract_out, "Folder for the sources (must be empty or missing)")->required();
  extract_cmd->add_flag("-f,--force", force, "Write into a folder that is not empty");

  // Commands that live in modules of their own (the importers, the HTML
  // export) register here: each adds its subcommand and returns what runs it.
  std::vector<std::pair<CLI::App*, std::function<int()>>> module_commands;
  auto* import_cmd = app.add_subcommand("import", "Make a library of documents this machine already has");
  import_cmd->require_subcommand(1);
  hdx::html::add_html_command(app, module_commands);
  hdx::add_document_importers(*import_cmd, module_commands);
  hdx::add_index_command(app, module_commands);

  app.footer("Exit status: 0 on success, 1 when the sources or files are faulty, 2 on a bad command line.\n"
             "See hdxbuild(1) and docs/hdxbuild-sources.md for the source format.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // Help and version requests arrive here as exceptions. This handler must come before the next
    // one, since `CLI::Success` derives from `CLI::ParseError` and would otherwise give status 2.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own return value is dropped in favour of the single
    // usage status.
    app.exit(e);
    return kExitUsage;
  }

  try {
    // An `App` converts to true once it has been parsed.
    if (*build_cmd) return build(sources, out, trailer, base_name, false);
    if (*check_cmd) return build(check_sources, "", false, "", true);
    if (*stamp_cmd) return hdx::stamp_files(stamp_files, std::cout, std::cerr);
    if (*extract_cmd) {
      const auto report = hdx::extract_library(config, extract_out, {.force = force});
      // Warnings do not change the status: an extraction that returns a report ends with 0.
      for (const auto& w : report.warnings) std::cerr << "hdxbuild: " << w << "\n";
      std::cout << "hdxbuild: extracted " << report.documents << " documents to " << extract_out << "\n";
      return 0;
    }
    // These run inside the same try block, so an exception from a module's command gets the same
    // message prefix and exit status as one from a built-in command.
    for (const auto& [cmd, run] : module_commands)
      if (*cmd) return run();
  } catch (const hdx::SourceErrors& e) {
    for (const auto& m : e.messages()) std::cerr << "hdxbuild: " << m << "\n";
    return kExitFailure;
  } catch (const hdx::BuildError& e) {
    std::cerr << "hdxbuild: " << e.what() << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    std::cerr << "hdxbuild: " << e.what() << "\n";
    return kExitFailure;
  }
  // Reached only when the parsed command matches none of the tests above.
  return kExitUsage;
}
