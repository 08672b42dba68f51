// The bytes of one printed line: what a document line becomes on paper.
//
//   at_sol  margin blanks  text  at_eol  new_line
//
// In the text, "[" and "]" become start_bold and stop_bold, a backslash
// sends the byte after it as it is, ESC drops itself and three bytes, and a
// character with a char_codes entry becomes that entry. Other bytes are
// translated to plain look-alikes (F5) or, without translation (Shift-F5),
// sent as they are with control characters turned into blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reader/print/print_params.h"

namespace lumo {

inline constexpr std::size_t kTextLineMax = 127;

// The text line printed for a document line starting at `line`: its bytes
// up to the first 0x1F (hidden link data), CR, LF or NUL, at most 127.
std::string_view text_line_of(std::string_view line);

// Length without trailing blanks and 0x14 characters.
int visible_length(std::string_view text);

// The margin of a line: as far left as needed to end within the width,
// never more than `most` and never below 0.
int line_margin(int columns_per_line, int visible, int most);

std::string layout_line(std::string_view text, int margin, const PrintParams& params, bool translate);

}  // namespace lumo
