// Runs the hdxbuild program of the build (HDXBUILD_PATH) with arguments and
// gives its exit status and everything it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace probe {

struct Outcome {
  int status;
  std::string output;
};

inline Outcome run_hdxbuild(const std::string& args) {
  const std::string cmd = std::string(HDXBUILD_PATH) + " " + args + " 2>&1";
  Outcome r{0, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace probe
