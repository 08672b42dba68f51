// One line of a document as the reader's screen shows it: the text markup
// worked out into cells, each a character and whether it is highlighted.
//
//   bytes   "  [Main] menu\bU"      cells  "   Main  menU"   (brackets become
//   marks    ^^^^^^^^                       ^^^^^^           highlighted blanks;
//                                                            0x08 erases a cell)
//
// A backslash shows the next byte itself; 0x1E and 0xFA show as blanks; NUL,
// LF, CR, 0x14 and 0x1F end the shown part, and so does "|" in a contents list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hdx::html {

struct Cell {
  uint8_t code = ' ';
  bool highlight = false;
};

class ScreenLine {
 public:
  // Lays out the bytes of one line (without its LF).
  ScreenLine(std::string_view bytes, bool bar_ends);

  const std::vector<Cell>& cells() const { return cells_; }
  // The characters of the cells, trailing blanks included.
  std::string text() const;
  // Drops leading blank cells (an outline's indentation).
  void trim_left();
  void trim_right();

 private:
  void put(uint8_t code, bool highlight);
  std::vector<Cell> cells_;
  std::size_t column_ = 0;
};

}  // namespace hdx::html
