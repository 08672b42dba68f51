// The character classes that steer the markup of put_text: one small number
// for each code page 437 character.
//
//   CC_TEXT      shown itself (every character not named below)
//   CC_END       ends the text: NUL, LF, CR, 0x14, 0x1F; the bar 0x7C only
//                while the bar terminator is on
//   CC_ERASE     0x08: steps back one column and blanks that cell
//   CC_BLANK     0x1E, 0xFA: one blank cell
//   CC_ESCAPE    backslash: the next character is shown itself
//   CC_MARK_ON   "[": a highlighted blank, the text after it highlighted
//   CC_MARK_OFF  "]": a highlighted blank, the text after it normal
#pragma once

#include <array>
#include <cstdint>

namespace lumo {

enum CharClass : std::uint8_t {
  CC_TEXT = 0,
  CC_END = 1,
  CC_ERASE = 2,
  CC_BLANK = 3,
  CC_ESCAPE = 4,
  CC_MARK_ON = 5,
  CC_MARK_OFF = 6,
};

using CharClassTable = std::array<CharClass, 256>;

inline constexpr std::uint8_t kVerticalBar = 0x7C;

// The table as the screen starts with it: the vertical bar is ordinary text.
constexpr CharClassTable initial_char_classes() {
  CharClassTable table{};
  table.fill(CC_TEXT);
  for (int c : {0x00, 0x0A, 0x0D, 0x14, 0x1F}) table[static_cast<std::size_t>(c)] = CC_END;
  table[0x08] = CC_ERASE;
  table[0x1E] = CC_BLANK;
  table[0xFA] = CC_BLANK;
  table['\\'] = CC_ESCAPE;
  table['['] = CC_MARK_ON;
  table[']'] = CC_MARK_OFF;
  return table;
}

}  // namespace lumo
