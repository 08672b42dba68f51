// Bookmarks: Ctrl-B keeps the current document at its first shown line,
// Alt-B shows the Bookmarks list (a generated list document, newest first),
// where Enter opens the selected bookmark at its place and Del removes it.
//
// They are kept per library in a state file of their own, read on first
// use and written whole or not at all after every change. A damaged or
// foreign file is ignored with a message; the next change writes a sound one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "reader/commands/bookmark_file.h"
#include "reader/commands/document_place.h"
#include "reader/commands/navigator.h"
#include "reader/commands/state_file.h"
#include "reader/commands/viewer.h"
#include "reader/library/library.h"
#include "reader/screen/screen.h"
#include "reader/text/document.h"

namespace lumo {

class Bookmarks {
 public:
  Bookmarks(Library& library, Document& document, DocumentPlace& place, Navigator& navigator, Viewer& viewer,
            Screen& screen, Pc& pc)
      : library_(library),
        document_(document),
        place_(place),
        navigator_(navigator),
        viewer_(viewer),
        screen_(screen),
        file_(library, pc, "bookmarks") {}

  void add_bookmark();    // Ctrl-B
  void show_bookmarks();  // Alt-B
  // Whether the Bookmarks list is the current document (Enter and Del act on it).
  bool showing() const;
  void open_selected();    // Enter in the list
  void remove_selected();  // Del in the list

  // The state file of the library read.
  std::string state_file() const { return file_.path(); }

 private:
  // Reads the state file once; an unusable one leaves a notice to show.
  void load();
  // False when the file could not be written.
  bool save();
  // Shows the notice left by load, if any; true when there was one.
  bool show_notice();
  void show_list();
  // The index of the selected line of the list; nothing when none is selected.
  std::optional<std::size_t> selected_index();

  Library& library_;
  Document& document_;
  DocumentPlace& place_;
  Navigator& navigator_;
  Viewer& viewer_;
  Screen& screen_;
  StateFile file_;
  bool loaded_ = false;
  std::vector<Bookmark> bookmarks_;  // newest first
  std::string notice_;               // what load found wrong, until shown
};

}  // namespace lumo
