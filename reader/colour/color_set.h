// The screen colours: nine 16-bit words whose low byte is a text attribute,
// in the order of the colour file. Only main, highlight, border, bottom_line
// and cursor_select change the screen; the others are only stored.
#pragma once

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

}  // namespace lumo
