// Alt-F7: the search of the whole library. The words asked for on the
// message line go to the library search (fulltext/), answered from the
// index beside the configuration while it matches the library's files, else
// by reading every document. The hits, best first, become a list document
// of its own, "Library search: <words>" (never the Search Buffer, so
// Shift-F7 still shows the last index search): a line for each document,
// its title and its first line with a hit. Enter on a line opens that
// document at that line with the words marked; F6 comes back to the list;
// Alt-F7 and Enter alone shows the last list again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fulltext/index/library_search.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"
#include "platform/pc.h"
#include "reader/commands/navigator.h"
#include "reader/keyboard/keyboard.h"
#include "reader/library/library.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/text/document.h"

namespace lumo {

class Viewer;

// The generated document of the results (generated_document.h).
inline constexpr std::uint8_t kLibrarySearchDocument = 'S';

class LibrarySearchCommand {
 public:
  static constexpr std::size_t kWordsMax = 30;  // what fits after the prompt

  LibrarySearchCommand(Library& library, Document& document, Navigator& navigator, Viewer& viewer, Screen& screen,
                       Video& video, Keyboard& keyboard, Pc& pc)
      : library_(library),
        document_(document),
        navigator_(navigator),
        viewer_(viewer),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        pc_(pc) {}

  void search_library();  // Alt-F7
  // Whether the results are the current document.
  bool showing() const;
  // Enter in the results: the document of the selected line.
  void open_selected();

  const fulltext::SearchResults& results() const { return results_; }
  // How the last search was answered: from the index, or by reading the library.
  fulltext::IndexUse index_use() const { return index_use_; }

 private:
  // The words typed; false when cancelled.
  bool read_words(std::string& words);
  void make_results_document();
  // The line whose number (LFs before it in the text) is given; 0 when the text is shorter.
  TextPos line_numbered(std::uint32_t number);
  void mark_words(fulltext::TextKind kind);

  Library& library_;
  Document& document_;
  Navigator& navigator_;
  Viewer& viewer_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Pc& pc_;
  std::string words_;  // of the last search
  fulltext::Query query_;
  fulltext::SearchResults results_;
  bool searched_ = false;
  fulltext::IndexUse index_use_ = fulltext::IndexUse::None;
};

}  // namespace lumo
