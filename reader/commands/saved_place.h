// The saved place: every orderly exit keeps the current document at its
// place, per library, in a state file of its own; `--resume` starts there
// instead of at the entry document.
#pragma once

#include "platform/pc.h"
#include "reader/commands/document_place.h"
#include "reader/commands/state_file.h"
#include "reader/library/library.h"

namespace lumo {

class SavedPlace {
 public:
  SavedPlace(const Library& library, DocumentPlace& place, Pc& pc) : place_(place), file_(library, pc, "place") {}

  // At an orderly exit. A document the reader made is no place to come back
  // to: the place saved before stays then.
  void save();
  // Opens the saved place; false when there is none, its file is damaged
  // or its document no longer opens (nothing is drawn then).
  bool resume();

  std::string state_file() const { return file_.path(); }

 private:
  DocumentPlace& place_;
  StateFile file_;
};

}  // namespace lumo
