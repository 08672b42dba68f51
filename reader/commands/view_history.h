// Saved views of documents and the two histories they are kept in.
//
// A history is a ring of 20 views:
//
//   slots  [0] [1] ... [19]     next = the slot the next store goes to;
//   count  -1 before anything   the slot before next (19 for next 0) is the
//          was opened, then     newest; a store into a full ring overwrites
//          0..20                the oldest
//
// The back history holds every document left by opening another one (F6
// walks it); the up history holds only documents of volumes numbered 1000
// or more (Esc climbs it to the nearest menu).
#pragma once

#include <array>
#include <cstdint>

#include "reader/screen/screen.h"
#include "reader/service/docid.h"
#include "reader/text/text_position.h"

namespace lumo {

inline constexpr int kHistorySize = 20;
inline constexpr std::uint16_t kUpHistoryMinVolume = 1000;

struct ViewRecord {
  Window window;          // geometry and fill state, header rows included
  DocId doc;              // the document shown
  std::int16_t mode = 0;  // its display mode; 0 in a slot never stored
  std::int16_t submode = 0;
  TextPos first_shown = 0;          // first line in the body
  TextPos body_top = 0;             // first line below the fixed header
  TextPos select_pos = 0;           // the selected line
  std::int16_t select_offset = -1;  // the link cursor's offset in that line
};

struct HistoryRing {
  std::array<ViewRecord, kHistorySize> slots{};
  int count = -1;
  int next = 0;

  static int before(int slot) { return slot == 0 ? kHistorySize - 1 : slot - 1; }
  const ViewRecord& newest() const { return slots[before(next)]; }
  void store(const ViewRecord& view) {
    slots[next] = view;
    next = (next + 1) % kHistorySize;
  }
  // Takes the newest view out into `out`; false when the count is not above 0.
  bool take_newest(ViewRecord& out) {
    if (count <= 0) return false;
    --count;
    next = before(next);
    out = slots[next];
    return true;
  }
};

class ViewHistory {
 public:
  // Stores the view left (`left`) after `now_current` was set up; nothing
  // when it is the same document again or the same as the newest record.
  void push_back(const ViewRecord& left, const DocId& now_current);
  // The newest stored view into `out`; false when none is left.
  bool pop_back(ViewRecord& out);
  // Stores the view left when its volume is numbered 1000 or more; a
  // document already in the history loses its record and every newer one.
  void push_up(const ViewRecord& left);
  bool pop_up(ViewRecord& out);

  int back_count() const { return back_.count; }
  int up_count() const { return up_.count; }

  // The rings as they stand, to be kept across runs and put back. A slot
  // whose view could not be brought back is put back empty (mode 0): going
  // back passes over it, going up drops it, as either does with such a slot.
  const HistoryRing& back_ring() const { return back_; }
  const HistoryRing& up_ring() const { return up_; }
  void restore(const HistoryRing& back, const HistoryRing& up) {
    back_ = back;
    up_ = up;
  }

 private:
  HistoryRing back_;
  HistoryRing up_;
};

}  // namespace lumo
