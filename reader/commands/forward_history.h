// The documents that going back has left, to go forward to again.
//
// A stack of up to 20 views on a history ring: going back pushes the view
// it leaves, going forward pops the newest, and opening any other document
// empties it, as a browser's forward list is emptied by following a link.
// A push onto a full stack overwrites the oldest view.
#pragma once

#include "reader/commands/view_history.h"

namespace lumo {

class ForwardHistory {
 public:
  void push(const ViewRecord& left);
  // The newest view into `out`, passing over empty slots; false when none
  // is left.
  bool pop(ViewRecord& out);
  void clear() { ring_.count = 0; }
  int count() const { return ring_.count; }

  // The ring as it stands, to be kept across runs and put back; a view that
  // could not be brought back is put back as an empty slot.
  const HistoryRing& ring() const { return ring_; }
  void restore(const HistoryRing& ring) { ring_ = ring; }

 private:
  HistoryRing ring_{.slots = {}, .count = 0, .next = 0};
};

}  // namespace lumo
