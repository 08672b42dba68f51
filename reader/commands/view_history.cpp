#include "reader/commands/view_history.h"

namespace lumo {

void ViewHistory::push_back(const ViewRecord& left, const DocId& now_current) {
  // The newest slot is looked at even when the count says the ring is empty.
  if (back_.count >= 0 && docid_same(back_.newest().doc, left.doc)) return;
  if (docid_same(now_current, left.doc)) return;
  if (++back_.count == 0) return;  // the first document opened: nothing was left
  if (back_.count > kHistorySize) back_.count = kHistorySize;
  back_.store(left);
}

bool ViewHistory::pop_back(ViewRecord& out) {
  while (back_.count > 0) {
    --back_.count;
    back_.next = HistoryRing::before(back_.next);
    const ViewRecord& slot = back_.slots[back_.next];
    if (slot.mode != 0) {
      out = slot;
      return true;
    }
  }
  return false;
}

void ViewHistory::push_up(const ViewRecord& left) {
  if (up_.count >= 0 && docid_volume(left.doc) < kUpHistoryMinVolume) return;
  if (++up_.count == 0) return;
  int n = up_.count;
  if (up_.count > kHistorySize) up_.count = kHistorySize;
  // A document already held loses its record and every newer one.
  for (int i = up_.next; n > 1; --n) {
    i = HistoryRing::before(i);
    if (docid_same(up_.slots[i].doc, left.doc)) {
      up_.count = n - 1;
      up_.next = i;
      break;
    }
  }
  up_.store(left);
}

bool ViewHistory::pop_up(ViewRecord& out) { return up_.take_newest(out); }

}  // namespace lumo
