// How the fatal error screen ends: the service layer shows the report, then
// hands over to whoever can wait for a key and shut the reader down. The
// wiring sets it once at start; the service layer knows nothing above it.
#pragma once

namespace lumo {

class FatalExit {
 public:
  virtual ~FatalExit() = default;

  // Waits for a key and ends the process with status 1; never returns.
  [[noreturn]] virtual void after_fatal_report() = 0;
};

}  // namespace lumo
