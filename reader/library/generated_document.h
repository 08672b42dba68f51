// A document the reader makes itself (the Keys document, the Bookmarks
// list), laid out as a document of a volume so that set-up reads it like
// any other:
//
//   0    4   length of what follows
//   4    6   not read
//   10       document record: length, type 'D', display letter at 5, no
//            parent (10-15 zero), the name from 40 with a NUL
//   ..       text record: length, type 'V', width at 6-7; the text from 12
//   ..       the lines, each ended by LF
//
// Each generated document is an in-memory document of its own beside the
// Search Buffer: a kind '3' docid whose byte 1 names it (the Search Buffer's
// byte 1 is 0), so it never replaces the Search Buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/service/docid.h"

namespace lumo {

inline constexpr std::uint8_t kKeysDocument = 'K';
inline constexpr std::uint8_t kBookmarksDocument = 'B';

class GeneratedDocument {
 public:
  // display: 'M', 'I', 'L', or 'T' for text.
  GeneratedDocument(char display, std::string_view name);

  // Adds one line, cut at its first LF and to the width of the screen.
  void add_line(std::string_view text);
  std::vector<std::uint8_t> bytes() const;

  // The docid by which the generated document `name` is opened.
  static DocId id(std::uint8_t name);

 private:
  char display_;
  std::string name_;
  std::string text_;
};

}  // namespace lumo
