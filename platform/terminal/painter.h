// Turns the 80x25 video memory into the bytes that show it on the terminal,
// sending only the cells that changed since the last paint, so that a whole
// repaint leaves in one write.
//
// On a bigger terminal the 80x25 screen stands in the middle (or, when not
// centred, at the top left) and the rest shows the border colour, as a PC
// screen in a larger window:
//
//   +------------------------------+
//   |  border   (top_ rows)        |
//   |      +--------------+        |
//   | left_| 80 x 25      | border |
//   |      +--------------+        |
//   |  border                      |
//   +------------------------------+
//
// A terminal smaller than 80x25 shows only a centred notice that says so,
// until it is large enough again.
//
// The painter only builds bytes; the terminal backend writes them. It keeps
// what it last sent (cells, style, cursor position) and assumes the terminal
// holds exactly that until invalidate().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/terminal/color_mapping.h"
#include "platform/terminal/terminal_caps.h"

namespace lumo {

class Painter {
 public:
  Painter(const TerminalCaps& caps, bool utf8, ColorDepth depth);

  // The bytes that bring the terminal to this screen, with the cursor at
  // (cursor_row, cursor_col); valid until the next call.
  std::string_view paint(const VideoMemory& video, std::uint8_t border, int cursor_row, int cursor_col);

  // The terminal's size; the next paint sends everything.
  void set_size(int rows, int cols);
  // Whether a bigger terminal shows the screen in its middle (the default)
  // or at its top left; takes effect at the next set_size.
  void set_centred(bool centred) { centred_ = centred; }
  // Whether the terminal is smaller than 80x25 (only the notice is shown).
  bool too_small() const { return rows_ < kScreenRows || cols_ < kScreenCols; }
  // The notice of a terminal too small: "lumo needs ...; this one is 70 x 20".
  std::string too_small_notice() const;
  // The next paint clears the terminal and sends every cell (after a resize
  // or the shell escape, when the terminal's contents are unknown).
  void invalidate() { valid_ = false; }

 private:
  // How one CP437 code is sent: its bytes, and whether they are letters of
  // the terminal's line-drawing set.
  struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;
    bool line_drawing = false;
  };
  enum class Known : std::uint8_t { kUnknown, kOff, kOn };

  Glyph glyph_for(std::uint8_t code) const;
  std::string style_bytes(const CellStyle& style) const;
  void put(int row, int col, const CellStyle& style, const Glyph& glyph);
  bool rewrite_gap(int row, int col);
  void draw_border(std::uint8_t color);
  void paint_notice();

  const TerminalCaps& caps_;
  bool utf8_;
  bool uses_line_drawing_;  // a narrow terminal with a line-drawing set
  ColorDepth depth_;
  std::array<CellStyle, 256> styles_{};  // by attribute byte
  std::array<Glyph, 256> glyphs_{};      // by character code
  Glyph blank_{};
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  int top_ = 0;   // the terminal row and column of the screen's top left cell
  int left_ = 0;
  bool centred_ = true;

  std::string out_;
  std::array<std::uint16_t, kScreenRows * kScreenCols> shown_{};  // character | attribute << 8
  bool valid_ = false;
  int border_shown_ = -1;
  // What the terminal is set to now; unknown after a clear or an attribute reset.
  CellStyle style_{};
  bool style_known_ = false;
  Known line_drawing_ = Known::kUnknown;
  int cursor_row_ = -1;  // -1: not known (e.g. after writing the last column)
  int cursor_col_ = -1;
};

}  // namespace lumo
