// The bookmarks of one library as the text of its state file:
//
//   lumo bookmarks 1
//   library /real/path/of/lumo.cfg
//   V<TAB>volume<TAB>offset<TAB><TAB>name<TAB>line<TAB>title     a library document
//   F<TAB>0<TAB>0<TAB>file<TAB>name<TAB>line<TAB>title           a plain file
//
// newest first, at most 1000. `name` is the document's name, by which a
// document moved by a rebuild is found again; `line` counts the lines from
// the first body line to the first line shown. The file is outside input:
// every field is checked, and a file with any fault is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/commands/state_fields.h"
#include "reader/service/docid.h"

namespace lumo {

struct Bookmark {
  DocId doc;             // kind '1' or '2'
  std::string name;      // the document's own name; empty for a plain file
  std::string title;     // what the Bookmarks list shows
  std::uint32_t line = 0;

  // The same place: the same document and first line.
  bool same_place(const Bookmark& other) const { return doc == other.doc && line == other.line; }
};

class BookmarkFile {
 public:
  static constexpr std::size_t kMaxBookmarks = 1000;
  static constexpr std::size_t kMaxText = StateFields::kMaxText;  // longest name or title kept
  static constexpr std::uint32_t kMaxLine = 10'000'000;

  enum class Read { ok, damaged, foreign };

  static std::string format(std::string_view library, const std::vector<Bookmark>& bookmarks);
  // The bookmarks of the text into `out` (emptied first; left empty unless ok).
  static Read parse(std::string_view text, std::string_view library, std::vector<Bookmark>& out);
};

}  // namespace lumo
