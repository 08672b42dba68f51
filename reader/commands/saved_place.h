// The saved place: every orderly exit keeps, per library, the current
// document at its place and the back, up and forward histories as they
// stand, in a state file of its own; `--resume` starts there instead of at
// the entry document, and going back, up and forward then walk as they
// would have before the exit.
//
// A view whose document no longer opens (a rebuild removed it, a plain file
// is gone) is dropped from the histories brought back; a document a rebuild
// moved is found again by its name. The file of an older reader, which kept
// only the current document, still reads.
#pragma once

#include "platform/pc.h"
#include "reader/commands/document_place.h"
#include "reader/commands/navigator.h"
#include "reader/commands/place_file.h"
#include "reader/commands/state_file.h"
#include "reader/library/library.h"

namespace lumo {

class SavedPlace {
 public:
  SavedPlace(const Library& library, DocumentPlace& place, Navigator& navigator, Pc& pc)
      : place_(place), navigator_(navigator), file_(library, pc, "place") {}

  // At an orderly exit. A document the reader made is no place to come back
  // to: the place kept is then the one going back from it would show (the
  // place saved before stays when there is none).
  void save();
  // Opens the saved place with its histories; false when there is none, its
  // file is damaged, cut short or another library's, or its current
  // document no longer opens (the current document is then the caller's to
  // open: what was set up on the way is not shown).
  bool resume();

  std::string state_file() const { return file_.path(); }

 private:
  KeptRing keep(const HistoryRing& ring);
  HistoryRing bring_back(const KeptRing& kept);
  // The name of a library document of the histories, read once per document.
  std::string name_of(const DocId& doc);

  DocumentPlace& place_;
  Navigator& navigator_;
  StateFile file_;
  std::vector<std::pair<DocId, std::string>> names_;  // while saving
  DocumentPlace::FoundNames found_;                    // while resuming
};

}  // namespace lumo
