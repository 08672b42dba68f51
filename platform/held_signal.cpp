/*
 * Blocks one signal in the calling thread's mask and restores that mask on destruction, so both
 * must happen on the same thread.
 */
#include "platform/held_signal.h"

#include <pthread.h>

#include <ctime>

namespace lumo {

HeldSignal::HeldSignal(int signal_number) : signal_number_(signal_number) {
  sigemptyset(&held_);
  sigaddset(&held_, signal_number_);
  sigset_t pending;
  sigpending(&pending);
  was_pending_ = sigismember(&pending, signal_number_) == 1;
  pthread_sigmask(SIG_BLOCK, &held_, &old_mask_);
}

HeldSignal::~HeldSignal() {
  if (!was_pending_) {
    // A zero timeout takes what is pending without waiting for more.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&held_, nullptr, &no_wait) == signal_number_) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace lumo
