#include "platform/terminal/painter.h"

#include <curses.h>

#include <algorithm>

#include "platform/terminal/cp437_glyphs.h"

namespace lumo {

namespace {

chtype acs_char(Acs acs) {
  switch (acs) {
    case Acs::kVline:
      return ACS_VLINE;
    case Acs::kHline:
      return ACS_HLINE;
    case Acs::kUlcorner:
      return ACS_ULCORNER;
    case Acs::kUrcorner:
      return ACS_URCORNER;
    case Acs::kLlcorner:
      return ACS_LLCORNER;
    case Acs::kLrcorner:
      return ACS_LRCORNER;
    case Acs::kLtee:
      return ACS_LTEE;
    case Acs::kRtee:
      return ACS_RTEE;
    case Acs::kBtee:
      return ACS_BTEE;
    case Acs::kTtee:
      return ACS_TTEE;
    case Acs::kPlus:
      return ACS_PLUS;
    case Acs::kCkboard:
      return ACS_CKBOARD;
    case Acs::kBlock:
      return ACS_BLOCK;
    case Acs::kDiamond:
      return ACS_DIAMOND;
    case Acs::kDegree:
      return ACS_DEGREE;
    case Acs::kPlminus:
      return ACS_PLMINUS;
    case Acs::kBullet:
      return ACS_BULLET;
    case Acs::kUarrow:
      return ACS_UARROW;
    case Acs::kDarrow:
      return ACS_DARROW;
    case Acs::kLarrow:
      return ACS_LARROW;
    case Acs::kRarrow:
      return ACS_RARROW;
    case Acs::kLequal:
      return ACS_LEQUAL;
    case Acs::kGequal:
      return ACS_GEQUAL;
    case Acs::kPi:
      return ACS_PI;
    case Acs::kSterling:
      return ACS_STERLING;
    case Acs::kNone:
      break;
  }
  return ' ';
}

attr_t curses_attributes(const CellStyle& style) {
  attr_t a = A_NORMAL;
  if (style.bold) a |= A_BOLD;
  if (style.dim) a |= A_DIM;
  if (style.blink) a |= A_BLINK;
  if (style.reverse) a |= A_REVERSE;
  if (style.underline) a |= A_UNDERLINE;
  return a;
}

}  // namespace

Painter::Painter(bool utf8, ColourDepth depth) : utf8_(utf8), depth_(depth) {
  for (int pair = 1; pair < pair_count(depth_); ++pair) {
    const PairColours c = pair_colours(pair, depth_);
    init_pair(static_cast<short>(pair), static_cast<short>(c.foreground), static_cast<short>(c.background));
  }
}

void Painter::draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const CellStyle style = style_for(attr, depth_);
  if (style.invisible) ch = ' ';
  const attr_t attrs = curses_attributes(style);
  const auto pair = static_cast<short>(style.pair);
  if (utf8_) {
    const std::array<wchar_t, 2> text = {static_cast<wchar_t>(cp437_to_unicode(ch)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text.data(), attrs, pair, nullptr);
    mvadd_wch(row, col, &cell);
  } else {
    const NarrowGlyph glyph = cp437_narrow(ch);
    const chtype c =
        glyph.acs != Acs::kNone ? acs_char(glyph.acs) : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
    mvaddch(row, col, c | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void Painter::draw_border(std::uint8_t colour) {
  const CellStyle style = border_style(colour, depth_);
  cchar_t blank;
  const std::array<wchar_t, 2> text = {L' ', L'\0'};
  setcchar(&blank, text.data(), curses_attributes(style), static_cast<short>(style.pair), nullptr);
  for (int row = 0; row < LINES; ++row)
    for (int col = row < kScreenRows ? kScreenCols : 0; col < COLS; ++col) mvadd_wch(row, col, &blank);
}

void Painter::paint(const VideoMemory& video, std::uint8_t border, int cursor_row, int cursor_col) {
  const int rows = std::min(LINES, kScreenRows);
  const int cols = std::min(COLS, kScreenCols);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int offset = row * kRowBytes + col * 2;
      const auto cell = static_cast<std::uint16_t>(video[offset] | video[offset + 1] << 8);
      auto& shown = shown_[row * kScreenCols + col];
      if (valid_ && shown == cell) continue;
      shown = cell;
      draw_cell(row, col, video[offset], video[offset + 1]);
    }
  }
  if (!valid_ || border_shown_ != border) {
    if (LINES > kScreenRows || COLS > kScreenCols) draw_border(border);
    border_shown_ = border;
  }
  valid_ = true;
  move(std::min(cursor_row, rows - 1), std::min(cursor_col, cols - 1));
  refresh();
}

}  // namespace lumo
