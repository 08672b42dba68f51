#include "reader/commands/saved_place.h"

#include <vector>

namespace lumo {

void SavedPlace::save() {
  if (!place_.can_keep()) return;
  // The reader is ending: a place that cannot be written is not worth
  // holding the exit up for.
  file_.write(BookmarkFile::format(file_.library_key(), {place_.here()}));
}

bool SavedPlace::resume() {
  const auto text = file_.read();
  if (!text) return false;
  std::vector<Bookmark> places;
  if (BookmarkFile::parse(*text, file_.library_key(), places) != BookmarkFile::Read::ok || places.size() != 1)
    return false;
  return place_.open(places.front());
}

}  // namespace lumo
