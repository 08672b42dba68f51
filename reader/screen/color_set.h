// The screen colours: nine 16-bit words whose low byte is a text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink), in the order of the colour
// file. Only main, highlight, border, bottom_line and cursor_select change
// the screen; the others are only stored.
#pragma once

#include <array>
#include <cstdint>

namespace lumo {

struct ColorSet {
  std::uint16_t main = 0x07;
  std::uint16_t highlight = 0x70;
  std::uint16_t help = 0x07;
  std::uint16_t border = 0x00;
  std::uint16_t help_border = 0x07;
  std::uint16_t top_line = 0x07;
  std::uint16_t bottom_line = 0x07;
  std::uint16_t cursor_select = 0x70;
  std::uint16_t reserved = 0x07;
};

inline constexpr int kColorWords = 9;

// The words in file order, for code that walks them by number.
inline constexpr std::array<std::uint16_t ColorSet::*, kColorWords> kColorWordMembers = {
    &ColorSet::main,     &ColorSet::highlight,   &ColorSet::help,          &ColorSet::border,   &ColorSet::help_border,
    &ColorSet::top_line, &ColorSet::bottom_line, &ColorSet::cursor_select, &ColorSet::reserved,
};

}  // namespace lumo
