/*
 * Pushing stops the count at kHistorySize, and popping discards views whose mode is 0 until a
 * usable one turns up.
 */
#include "reader/commands/forward_history.h"

namespace lumo {

void ForwardHistory::push(const ViewRecord& left) {
  ring_.store(left);
  if (ring_.count < kHistorySize) ++ring_.count;
}

bool ForwardHistory::pop(ViewRecord& out) {
  while (ring_.take_newest(out))
    if (out.mode != 0) return true;
  return false;
}

}  // namespace lumo
