// lumo: the program. Reads the command line before the terminal is touched,
// then runs the reader on the real terminal. --help, --version and --list
// answer on standard output and never touch the terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/library_path.h"
#include "platform/terminal/terminal_pc.h"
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
  lumo::TerminalPc pc;
  lumo::Reader reader(pc);
  reader.startup.run(options);
}
