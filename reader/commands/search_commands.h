// The two find commands: F7 searches the current document (an index builds
// the Search Buffer, which is then shown; any other document is shown around
// the next line that holds the pattern) and Shift-F7 shows the Search Buffer
// again.
#pragma once

#include "reader/screen/screen.h"
#include "reader/search/search.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"

namespace lumo {

class Navigator;
class Viewer;

class SearchCommands {
 public:
  SearchCommands(Search& search, Navigator& navigator, Viewer& viewer, Document& document, BufferPool& pool,
                 Screen& screen)
      : search_(search), navigator_(navigator), viewer_(viewer), document_(document), pool_(pool), screen_(screen) {}

  void search_command();      // F7
  void show_search_buffer();  // Shift-F7

 private:
  // The window around the line found, the hit highlighted; in an index or
  // a list the line cursor on it.
  void show_found_line();

  Search& search_;
  Navigator& navigator_;
  Viewer& viewer_;
  Document& document_;
  BufferPool& pool_;
  Screen& screen_;
};

}  // namespace lumo
