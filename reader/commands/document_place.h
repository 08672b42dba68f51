// A place in a document that outlives the run: the document, its own name,
// its title and the first line shown, counted from the body's top. Bookmarks
// and the saved place are made and opened through it, and the saved place's
// views of the histories are kept and brought back through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/commands/bookmark_file.h"
#include "reader/commands/navigator.h"
#include "reader/commands/place_file.h"
#include "reader/commands/viewer.h"
#include "reader/library/library.h"
#include "reader/screen/screen.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"

namespace lumo {

class DocumentPlace {
 public:
  DocumentPlace(Library& library, Document& document, BufferPool& pool, Navigator& navigator, Viewer& viewer,
                Screen& screen)
      : library_(library), document_(document), pool_(pool), navigator_(navigator), viewer_(viewer), screen_(screen) {}

  // Whether the current document can be kept: a library document or a
  // plain file, not one the reader made.
  bool can_keep() const;
  // The current document at its first shown line.
  Bookmark here();
  // Opens the place: a library document found again by its name (a rebuild
  // may have moved it), a plain file by its file name; false when it is no
  // longer there (nothing changed then).
  bool open(const Bookmark& place);

  // The saved view as it can outlive the run, with the document's name
  // (`name` for a library document other than the current one: reading it
  // sets that document up); nothing for a view of a document the reader
  // made or of a slot never stored.
  std::optional<KeptView> keep(const ViewRecord& view, std::string_view name);
  // The name of a library document, read from its header; sets it up when
  // it is not the current one. Empty when it cannot be read.
  std::string name_of(const DocId& doc);
  // Sets the document of the kept view up (found again as open finds it)
  // and makes the view that shows it: at the kept first line and selection
  // when they are still lines of the document, else at its top as an
  // opening shows it. False when the document no longer opens. The screen
  // is drawn on on the way; the caller shows what it means to. `found`
  // holds the names looked up so far (the histories name the same few
  // documents many times, and each lookup may read every volume).
  using FoundNames = std::vector<std::pair<std::string, DocId>>;
  bool bring_back(const KeptView& kept, ViewRecord& out, FoundNames& found);

 private:
  // The library document of that name (as kept: no "**", no qualifier).
  bool find_by_name(std::string_view name, DocId& out);
  // The same, looked for first in the volume it was kept in, and never in
  // the user's volume.
  bool find_in_library(std::string_view name, std::uint16_t volume, DocId& out);
  // Whether p is the start of one of the current document's lines.
  bool is_line(TextPos p);
  std::string document_name();
  std::string document_title();
  std::uint32_t first_shown_line();

  Library& library_;
  Document& document_;
  BufferPool& pool_;
  Navigator& navigator_;
  Viewer& viewer_;
  Screen& screen_;
};

}  // namespace lumo
