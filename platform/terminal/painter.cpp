/*
 * Keeps a terminal showing the 80x25 screen by building one string of output bytes per paint. The
 * constructor works out the style of each attribute byte and the bytes of each character code, so
 * painting a cell is two table lookups. Each paint compares video memory with the cells last sent
 * and hands the differing ones to put(), which adds a cursor move, a style or a line-drawing
 * switch only when the remembered terminal state differs. That state must match what was really
 * sent, so wherever it becomes uncertain it is marked unknown and sent again.
 */
#include "platform/terminal/painter.h"

#include <algorithm>
#include <vector>

#include "platform/terminal/cp437_glyphs.h"

namespace lumo {

namespace {

// The letter of the VT100 graphics set that draws a line-drawing form.
char line_drawing_letter(Acs acs) {
  switch (acs) {
    case Acs::kVline:
      return 'x';
    case Acs::kHline:
      return 'q';
    case Acs::kUlcorner:
      return 'l';
    case Acs::kUrcorner:
      return 'k';
    case Acs::kLlcorner:
      return 'm';
    case Acs::kLrcorner:
      return 'j';
    case Acs::kLtee:
      return 't';
    case Acs::kRtee:
      return 'u';
    case Acs::kBtee:
      return 'v';
    case Acs::kTtee:
      return 'w';
    case Acs::kPlus:
      return 'n';
    case Acs::kCkboard:
      return 'a';
    case Acs::kBlock:
      return '0';
    case Acs::kDiamond:
      return '`';
    case Acs::kDegree:
      return 'f';
    case Acs::kPlminus:
      return 'g';
    case Acs::kBullet:
      return '~';
    case Acs::kUarrow:
      return '-';
    case Acs::kDarrow:
      return '.';
    case Acs::kLarrow:
      return ',';
    case Acs::kRarrow:
      return '+';
    case Acs::kLequal:
      return 'y';
    case Acs::kGequal:
      return 'z';
    case Acs::kPi:
      return '{';
    case Acs::kSterling:
      return '}';
    case Acs::kNone:
      break;
  }
  // Zero means no such letter, and glyph_for then falls back to the ASCII look-alike.
  return 0;
}

}  // namespace

// Only a reference to caps is kept, so it must outlive the painter.
Painter::Painter(const TerminalCaps& caps, bool utf8, ColorDepth depth)
    : caps_(caps), utf8_(utf8), uses_line_drawing_(!utf8 && !caps.line_drawing_on.empty()), depth_(depth) {
  for (int code = 0; code < 256; ++code) {
    styles_[static_cast<std::size_t>(code)] = style_for(static_cast<std::uint8_t>(code), depth_);
    glyphs_[static_cast<std::size_t>(code)] = glyph_for(static_cast<std::uint8_t>(code));
  }
  blank_ = glyph_for(' ');
  out_.reserve(16 * 1024);
}

Painter::Glyph Painter::glyph_for(std::uint8_t code) const {
  Glyph glyph;
  if (utf8_) {
    const char32_t c = cp437_to_unicode(code);
    auto& b = glyph.bytes;
    if (c < 0x80) {
      b[0] = static_cast<char>(c);
      glyph.length = 1;
    } else if (c < 0x800) {
      // Two-byte UTF-8: U+00E9 gives C3 A9.
      b[0] = static_cast<char>(0xC0 | (c >> 6));
      b[1] = static_cast<char>(0x80 | (c & 0x3F));
      glyph.length = 2;
    } else {
      // The code page's look-alikes all lie in the basic multilingual plane.
      b[0] = static_cast<char>(0xE0 | (c >> 12));
      // The middle six bits: U+2500 gives E2 94 80.
      b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[2] = static_cast<char>(0x80 | (c & 0x3F));
      glyph.length = 3;
    }
    return glyph;
  }
  const NarrowGlyph narrow = cp437_narrow(code);
  const char letter = line_drawing_letter(narrow.acs);
  // The letter is only an index; the byte sent is the terminal's own from the map. A zero entry
  // means it cannot draw that form.
  const char drawn = letter != 0 ? caps_.line_drawing_map[static_cast<unsigned char>(letter)] : 0;
  glyph.bytes[0] = drawn != 0 ? drawn : narrow.ascii;
  glyph.length = 1;
  glyph.line_drawing = drawn != 0;
  return glyph;
}

std::string Painter::style_bytes(const CellStyle& style) const {
  // Starting from plain removes the previous style's attributes, so the result does not depend on
  // what was set before. The colours must come after it, or it would reset them; a negative colour
  // adds nothing.
  std::string bytes = caps_.plain;
  if (style.bold) bytes += caps_.bold_on;
  if (style.dim) bytes += caps_.dim_on;
  if (style.blink) bytes += caps_.blink_on;
  if (style.reverse) bytes += caps_.reverse_on;
  if (style.underline) bytes += caps_.underline_on;
  if (style.foreground >= 0) bytes += TerminalCaps::with_color(caps_.foreground, style.foreground);
  if (style.background >= 0) bytes += TerminalCaps::with_color(caps_.background, style.background);
  return bytes;
}

void Painter::put(int row, int col, const CellStyle& style, const Glyph& glyph) {
  // Without a delayed wrap, writing the terminal's last cell would scroll it.
  if (caps_.margin_wraps && !caps_.wrap_delayed && row == rows_ - 1 && col == cols_ - 1) return;
  // rewrite_gap may bring the cursor to the cell by itself; only if it fails is a move sent. An
  // unknown cursor (-1) matches no cell, so it leads to a move.
  if ((row != cursor_row_ || col != cursor_col_) && !rewrite_gap(row, col)) {
    if (!caps_.moves_in_style && style_known_) {
      out_ += caps_.plain;
      // Makes the next step send the style again after the move.
      style_known_ = false;
    }
    out_ += caps_.move_to(row, col);
  }
  if (!style_known_ || !(style == style_)) {
    out_ += style_bytes(style);
    style_ = style;
    style_known_ = true;
    line_drawing_ = Known::kUnknown;  // an attribute reset may end line drawing, or not
  }
  const Known wanted = glyph.line_drawing ? Known::kOn : Known::kOff;
  // Must follow the style step, which can set line_drawing_ to unknown and so force the switch to
  // be sent again.
  if (uses_line_drawing_ && line_drawing_ != wanted) {
    out_ += glyph.line_drawing ? caps_.line_drawing_on : caps_.line_drawing_off;
    line_drawing_ = wanted;
  }
  out_.append(glyph.bytes.data(), glyph.length);
  cursor_row_ = row;
  cursor_col_ = col + 1;
  // In the last column the cursor stays put or wraps, depending on the terminal.
  if (cursor_col_ >= cols_) cursor_row_ = cursor_col_ = -1;
}

// A few unchanged cells between the cursor and the next changed cell are
// cheaper to write again than a cursor movement, when they need no other
// attribute; it also keeps short gaps (a word's spaces) in the byte stream.
bool Painter::rewrite_gap(int row, int col) {
  constexpr int kLongestGap = 4;
  // The gap in the screen's own cells; only those are known.
  const int screen_row = row - top_;
  const int gap_start = cursor_col_ - left_;
  const int gap_end = col - left_;
  // The gap must lie within one screen row, since shown_ holds no border cells. With left_ 10,
  // cursor column 15 and target 18, the screen cells 5, 6 and 7 are rewritten.
  if (row != cursor_row_ || col <= cursor_col_ || col - cursor_col_ > kLongestGap || screen_row < 0 ||
      screen_row >= kScreenRows || gap_start < 0 || gap_end > kScreenCols || !style_known_)
    return false;
  const std::size_t first = out_.size();
  for (int c = gap_start; c < gap_end; ++c) {
    const std::uint16_t cell = shown_[static_cast<std::size_t>(screen_row * kScreenCols + c)];
    const CellStyle& style = styles_[cell >> 8];
    const Glyph& glyph = style.invisible ? blank_ : glyphs_[cell & 0xFF];
    const bool drawing_matches =
        !uses_line_drawing_ || line_drawing_ == (glyph.line_drawing ? Known::kOn : Known::kOff);
    if (!(style == style_) || !drawing_matches) {
      // All or nothing: the bytes added so far are taken back, and the cursor fields are still
      // unchanged, so put() can send its move instead.
      out_.resize(first);
      return false;
    }
    out_.append(glyph.bytes.data(), glyph.length);
  }
  cursor_col_ = col;
  return true;
}

void Painter::draw_border(std::uint8_t color) {
  const CellStyle style = border_style(color, depth_);
  for (int row = 0; row < rows_; ++row) {
    const bool beside_screen = row >= top_ && row < top_ + kScreenRows;
    for (int col = 0; col < cols_; ++col) {
      // Jumps over the screen: with 100 columns and left_ 10, column 9 is followed by 90. When the
      // screen reaches the right edge, col becomes cols_ and the next test stops the write.
      if (beside_screen && col == left_) col += kScreenCols;
      if (col < cols_) put(row, col, style, blank_);
    }
  }
}

void Painter::set_size(int rows, int cols) {
  rows_ = std::max(rows, 1);
  cols_ = std::max(cols, 1);
  // Needs the new rows_ and cols_, which too_small() reads. A terminal of 30 rows and 100 columns
  // gives top_ 2 and left_ 10; the odd spare row goes below.
  top_ = too_small() || !centred_ ? 0 : (rows_ - kScreenRows) / 2;
  left_ = too_small() || !centred_ ? 0 : (cols_ - kScreenCols) / 2;
  valid_ = false;
}

std::string Painter::too_small_notice() const {
  return "lumo needs a terminal of at least 80 x 25; this one is " + std::to_string(cols_) + " x " +
         std::to_string(rows_);
}

// The notice in the terminal's plain colours, broken at blanks into lines
// that fit its width, each line centred, the lines in the middle rows.
void Painter::paint_notice() {
  std::vector<std::string> lines;
  std::string line;
  const std::string notice = too_small_notice();
  std::size_t at = 0;
  while (at < notice.size()) {
    std::size_t end = notice.find(' ', at);
    if (end == std::string::npos) end = notice.size();
    const std::string word = notice.substr(at, end - at);
    // The 1 counts the joining blank. At 20 columns "lumo needs a" is 12 long, and " terminal"
    // would make it 21, so a new line starts.
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(cols_)) {
      lines.push_back(line);
      line.clear();
    }
    // A word wider than the terminal is cut, so no line exceeds cols_ and the centring below never
    // yields a negative column.
    line += (line.empty() ? "" : " ") + word.substr(0, static_cast<std::size_t>(cols_));
    at = end + 1;
  }
  // The loop stores a line only when the next word overflows it, so the last one is still waiting
  // here.
  lines.push_back(line);
  // With more lines than rows the text starts at the top, and the loop drops what would pass the
  // bottom.
  const int first_row = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
  for (int i = 0; i < static_cast<int>(lines.size()) && first_row + i < rows_; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    out_ += caps_.move_to(first_row + i, (cols_ - static_cast<int>(text.size())) / 2);
    out_ += text;
  }
  cursor_row_ = cursor_col_ = -1;
}

std::string_view Painter::paint(const VideoMemory& video, std::uint8_t border, int cursor_row, int cursor_col) {
  out_.clear();
  if (too_small()) {
    // The screen cannot be shown: the notice alone, once per size.
    if (!valid_) {
      out_ += caps_.plain;
      out_ += caps_.clear_all;
      style_known_ = false;
      line_drawing_ = Known::kUnknown;
      paint_notice();
      valid_ = true;
    }
    return out_;
  }
  if (!valid_) {
    // Plain goes first because many terminals clear with the current background colour.
    out_ += caps_.plain;
    out_ += caps_.clear_all;
    style_known_ = false;
    line_drawing_ = Known::kUnknown;
    // Clearing also homes the cursor; without a clear sequence its position stays unknown.
    cursor_row_ = caps_.clear_all.empty() ? -1 : 0;
    cursor_col_ = cursor_row_;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const int offset = row * kRowBytes + col * 2;
      const std::uint8_t ch = video[offset];
      const std::uint8_t attr = video[offset + 1];
      // Character 0x41 with attribute 0x1F is stored as 0x1F41; rewrite_gap splits it again.
      const auto cell = static_cast<std::uint16_t>(ch | attr << 8);
      auto& shown = shown_[static_cast<std::size_t>(row * kScreenCols + col)];
      // While valid_ is false, shown_ may not match the terminal, so even equal cells are sent.
      if (valid_ && shown == cell) continue;
      shown = cell;
      const CellStyle& style = styles_[attr];
      put(top_ + row, left_ + col, style, style.invisible ? blank_ : glyphs_[ch]);
    }
  }
  // Runs before valid_ is set, so a full repaint also redraws an unchanged border colour.
  if (!valid_ || border_shown_ != border) {
    if (rows_ > kScreenRows || cols_ > kScreenCols) draw_border(border);
    border_shown_ = border;
  }
  valid_ = true;
  const int row = top_ + std::clamp(cursor_row, 0, kScreenRows - 1);
  const int col = left_ + std::clamp(cursor_col, 0, kScreenCols - 1);
  // The last put() may already have left the cursor here; an unknown position always gets a move.
  if (row != cursor_row_ || col != cursor_col_) {
    out_ += caps_.move_to(row, col);
    cursor_row_ = row;
    cursor_col_ = col;
  }
  return out_;
}

}  // namespace lumo
