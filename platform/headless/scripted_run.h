// Running the reader over the scripted keys of a HeadlessPc until they run
// out or the process ends: the one harness of tests, benchmarks and fuzz
// targets.
#pragma once

#include <functional>
#include <optional>

namespace lumo {

struct ScriptedRunEnd {
  std::optional<int> exit_status;  // the status given to exit_process; nothing when the keys ran out
  bool exited() const { return exit_status.has_value(); }
};

// Runs body; returns how it ended: the keys ran out (KeysExhausted), the
// process exited (ProcessExit), or body returned.
ScriptedRunEnd run_scripted(const std::function<void()>& body);

}  // namespace lumo
