// lumo: the program. Reads the command line before the terminal is touched,
// then runs the reader on the real terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/terminal_pc.h"
#include "reader/reader.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lumo::ParsedOptions parsed = lumo::parse_options(args);
  if (parsed.invalid_option) {
    std::fputs(lumo::invalid_option_message(*parsed.invalid_option).c_str(), stderr);
    return 0;
  }
  lumo::TerminalPc pc;
  lumo::Reader reader(pc);
  reader.startup.run(parsed.options);
}
