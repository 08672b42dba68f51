// Holding off one signal that a system call may raise against this thread
// (SIGPIPE from a write to a pipe nobody reads, SIGXFSZ from a write past
// the file size limit), so that the call fails with its error number and
// the caller reports it, instead of the process ending.
#pragma once

#include <signal.h>

namespace lumo {

// Blocks the signal while it lives; one raised meanwhile is taken off the
// pending set before the old mask comes back. One that was pending already
// when it began is left pending, to be delivered as it would have been.
class HeldSignal {
 public:
  explicit HeldSignal(int signal_number);
  ~HeldSignal();
  HeldSignal(const HeldSignal&) = delete;
  HeldSignal& operator=(const HeldSignal&) = delete;

 private:
  int signal_number_;
  sigset_t held_{};
  sigset_t old_mask_{};
  bool was_pending_ = false;
};

}  // namespace lumo
