// Turns the 80x25 video memory into the bytes that show it on the terminal,
// sending only the cells that changed since the last paint, so that a whole
// repaint leaves in one write. The area outside 80x25 on a bigger terminal
// shows the border colour; a smaller terminal shows what fits.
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

  const TerminalCaps& caps_;
  bool utf8_;
  bool uses_line_drawing_;  // a narrow terminal with a line-drawing set
  ColorDepth depth_;
  std::array<CellStyle, 256> styles_{};  // by attribute byte
  std::array<Glyph, 256> glyphs_{};      // by character code
  Glyph blank_{};
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;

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
