// A place in a document that outlives the run: the document, its own name,
// its title and the first line shown, counted from the body's top. Bookmarks
// and the saved place are made and opened through it.
#pragma once

#include "reader/commands/bookmark_file.h"
#include "reader/commands/navigator.h"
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

 private:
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
