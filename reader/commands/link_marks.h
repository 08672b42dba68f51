// The link marks ("<A>") on the lines the window shows, as the link cursor
// of a menu finds them: by label, in the order of the document's link table,
// and the columns a mark's highlight covers:
//
//   "  <A> Apples and pears  <B> Bananas"
//    ^^^^^^^^^^^^^^^^^^^^^^^^                 A: columns 0-23
//                          ^^^^^^^^^^^^^^^    B: columns 22-36
//
// up to two blanks before the "<", and two columns past the description,
// which ends at a double blank, at the line's end, or before another mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/screen/screen.h"
#include "reader/service/service.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

// A link mark found on the screen: its line and the offset of the byte
// after its "<"; line 0 and offset -1 when none.
struct MarkPlace {
  TextPos line = 0;
  std::int16_t offset = -1;
};

// The columns of a line that a mark's highlight covers, first to last.
struct MarkSpan {
  std::int16_t first = -1;
  std::int16_t last = -1;
};

// The first up to 6 letters and digits at the start of the text.
std::string copy_label(std::string_view text);

class LinkMarks {
 public:
  LinkMarks(Document& document, Screen& screen, Service& service)
      : document_(document), screen_(screen), service_(service) {}

  // The first shown mark whose label begins with the label at the start of
  // label_source (A-Z folded).
  MarkPlace find(std::string_view label_source);
  // Whether the line holds a "<" at all.
  bool on_line(TextPos p);
  // The shown mark of the next (forward) or previous entry of the link
  // table after the one at p and offset; for p 0, the first or last entry's.
  // The table wraps round only while the whole document is shown; the mark
  // itself when no other entry has one; none when none is shown.
  MarkPlace step(TextPos p, int offset, bool forward);
  MarkSpan span(TextPos p, int offset);

 private:
  // The bytes of a line up to and including its line feed; empty for 0.
  std::string line_text(TextPos p);
  std::uint16_t walk(std::uint16_t handle, bool forward);
  // The label of a link table entry (one or two characters).
  std::string entry_label(std::uint16_t handle);
  bool whole_document_shown();

  Document& document_;
  Screen& screen_;
  Service& service_;
};

}  // namespace lumo
