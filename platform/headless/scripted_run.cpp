/*
 * Runs body and turns the two exceptions that end a script into a result; others pass through.
 */
#include "platform/headless/scripted_run.h"

#include "platform/headless/headless_pc.h"

namespace lumo {

ScriptedRunEnd run_scripted(const std::function<void()>& body) {
  ScriptedRunEnd end;
  try {
    body();
  } catch (const KeysExhausted&) {
  } catch (const ProcessExit& e) {
    end.exit_status = e.status;
  }
  return end;
}

}  // namespace lumo
