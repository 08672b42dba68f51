// Paints the 80x25 video memory on the curses screen, sending only the cells
// that changed since the last paint. The area outside 80x25 on a bigger
// terminal shows the border colour; a smaller terminal shows what fits.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"
#include "platform/terminal/colour_mapping.h"

namespace lumo {

class Painter {
 public:
  // Needs a running curses screen; sets up the colour pairs.
  Painter(bool utf8, ColourDepth depth);

  void paint(const VideoMemory& video, std::uint8_t border, int cursor_row, int cursor_col);

  // The next paint sends every cell (after a resize or the shell escape).
  void invalidate() { valid_ = false; }

 private:
  void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr);
  void draw_border(std::uint8_t colour);

  bool utf8_;
  ColourDepth depth_;
  std::array<std::uint16_t, kScreenRows * kScreenCols> shown_{};  // character | attribute << 8
  bool valid_ = false;
  int border_shown_ = -1;
};

}  // namespace lumo
