// What the library search's benchmarks share: the repetitions asked for
// (LUMO_PERF_RUNS, default 5) and the process's peak resident memory.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace perf {

inline int runs() {
  const char* r = std::getenv("LUMO_PERF_RUNS");
  const int n = r ? std::atoi(r) : 5;
  return n > 0 ? n : 5;
}

// VmHWM in KiB: the peak since the start, or since the last reset_peak_kib().
inline long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
inline void reset_peak_kib() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace perf
