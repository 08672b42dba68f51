// Runs a program as a child process with an argument vector (never through
// a shell, so a file name is only ever one argument) and collects what it
// writes. The manual page importer runs the system's formatter this way.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace hdx {

struct ChildResult {
  bool started = false;      // false: the program could not be run (`error` says why)
  bool timed_out = false;    // killed after the time allowed
  int exit_status = -1;      // the status it exited with; -1 when it ended by a signal
  std::string out;           // its standard output
  std::string err;           // its standard error (at most the first 4 KB)
  std::string error;
};

// Runs argv[0] (looked up on $PATH) with the arguments, the environment of
// this process changed by `env` (a value of "" removes the variable) and
// standard input from /dev/null.
ChildResult run_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds time_allowed);

}  // namespace hdx
