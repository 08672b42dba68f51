#include "reader/commands/saved_place.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lumo {

std::string SavedPlace::name_of(const DocId& doc) {
  const auto known = std::find_if(names_.begin(), names_.end(), [&](const auto& n) { return docid_same(n.first, doc); });
  if (known != names_.end()) return known->second;
  names_.emplace_back(doc, place_.name_of(doc));
  return names_.back().second;
}

KeptRing SavedPlace::keep(const HistoryRing& ring) {
  KeptRing kept{.count = ring.count, .next = ring.next, .slots = {}};
  for (std::size_t i = 0; i < ring.slots.size(); ++i) {
    const ViewRecord& view = ring.slots[i];
    if (view.mode != 0) kept.slots[i] = place_.keep(view, name_of(view.doc));
  }
  return kept;
}

void SavedPlace::save() {
  // The live view: scrolling since the last opening is not in it yet.
  navigator_.save_view();
  ViewRecord here = navigator_.current_view();
  ViewHistory history = navigator_.history();
  names_.clear();
  // A document the reader made (the Keys, the Bookmarks, a search's
  // results) is no place to come back to: the place is the one F6 would go
  // back to from it. With none, the place saved before stays. The current
  // document's name is read first: reading the others' sets them up.
  std::optional<KeptView> kept_here;
  while (!(kept_here = place_.keep(here, name_of(here.doc))))
    if (!history.pop_back(here)) return;
  KeptPlace kept;
  kept.here = *kept_here;
  kept.back = keep(history.back_ring());
  kept.up = keep(history.up_ring());
  kept.forward = keep(navigator_.forward_history().ring());
  names_.clear();
  // The reader is ending: a place that cannot be written is not worth
  // holding the exit up for.
  file_.write(PlaceFile::format(file_.library_key(), kept));
}

HistoryRing SavedPlace::bring_back(const KeptRing& kept) {
  HistoryRing ring{.slots = {}, .count = kept.count, .next = kept.next};
  for (std::size_t i = 0; i < kept.slots.size(); ++i)
    if (kept.slots[i] && !place_.bring_back(*kept.slots[i], ring.slots[i], found_)) ring.slots[i] = ViewRecord{};
  return ring;
}

bool SavedPlace::resume() {
  const auto text = file_.read();
  if (!text) return false;
  KeptPlace kept;
  switch (PlaceFile::parse(*text, file_.library_key(), kept)) {
    case PlaceFile::Read::ok:
      break;
    case PlaceFile::Read::older: {
      std::vector<Bookmark> places;
      return BookmarkFile::parse(*text, file_.library_key(), places) == BookmarkFile::Read::ok &&
             places.size() == 1 && place_.open(places.front());
    }
    case PlaceFile::Read::damaged:
    case PlaceFile::Read::foreign:
      return false;
  }
  // The current document first, so that nothing more is set up when it no
  // longer opens; then every view of the histories, which sets each
  // document up in turn; then the current one again.
  found_.clear();
  ViewRecord here;
  if (!place_.bring_back(kept.here, here, found_)) return false;
  ViewHistory history;
  history.restore(bring_back(kept.back), bring_back(kept.up));
  ForwardHistory forward;
  forward.restore(bring_back(kept.forward));
  found_.clear();
  return navigator_.resume_at(here, history, forward);
}

}  // namespace lumo
