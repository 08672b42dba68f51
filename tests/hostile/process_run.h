// Running one of the programs as a real process in a folder, with its
// standard output and error kept. A process still running after the guard
// time is killed and reported as hung, so that a test of "never hangs"
// fails instead of hanging itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumo::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;    // the exit status, or -1 when it did not exit normally
  bool hung = false;  // killed by the guard
};

// stdin_fd, when given, becomes its standard input (else /dev/null).
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& folder, int stdin_fd = -1);

}  // namespace lumo::testing
