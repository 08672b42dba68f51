#include "reader/commands/forward_history.h"

namespace lumo {

void ForwardHistory::push(const ViewRecord& left) {
  ring_.store(left);
  if (ring_.count < kHistorySize) ++ring_.count;
}

bool ForwardHistory::pop(ViewRecord& out) { return ring_.take_newest(out); }

}  // namespace lumo
