// The cells of a line of a page's text as the reader shows them: each cell
// the bytes of one screen column (a character in code page 437, with a
// backslash before it when it would otherwise be markup), and whether the
// rendering highlighted it. A line of cells is written with the reader's
// highlight brackets in the place of blanks, so that no column moves (see
// man_library_builder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {

struct Cell {
  char b[5] = {};  // UTF-8 of a code-page character, after an optional backslash
  uint8_t n = 0;
  bool hl = false;
  bool blank() const { return n == 1 && b[0] == ' '; }
};

struct FoldTally {
  std::size_t mapped = 0;    // characters replaced by their nearest code-page form
  std::size_t unmapped = 0;  // characters without one, shown as "?"
};

// A cell of the bytes given, with a backslash before them when `escaped`.
Cell plain_cell(std::string_view bytes, bool escaped);

// Appends the cells of one character of a rendering: folded into the code
// page, "[", "]" and "\" escaped, the code page's pictures of control
// characters escaped (or "?" for those whose byte ends a line).
void add_char(std::vector<Cell>& out, char32_t c, bool hl, FoldTally& counts);

// The text of a line: highlight brackets in the place of blanks around each
// highlighted stretch (stretches fewer than two blanks apart join; "[" before
// a stretch at the start of the line, "]" after one at its end), and a
// backslash before a leading "." or "/" that would make a format or end line.
std::string encode_line(std::vector<Cell> cells);

// A line wider than `width` broken at blanks; the parts after the first keep
// the line's indentation. A line without such a blank stays whole.
std::vector<std::vector<Cell>> wrap(std::vector<Cell> cells, std::size_t width);

// An index entry's text: folded, markup escaped, control pictures as blanks.
std::string index_text(const std::string& utf8, FoldTally& counts);

}  // namespace hdx
