/*
 * Holds a text screen as character and attribute pairs with a cursor, and changes it as BIOS
 * scrolls and console output do. console_write feeds bytes one by one to console_char, which calls
 * console_line_feed at a line's end, and that scrolls through bios_scroll at the bottom row. The
 * methods here keep the cursor inside the screen, which the cell index in console_char relies on.
 */
#include "platform/pc.h"

#include <algorithm>
#include <cstring>

namespace lumo {

namespace {
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kGreyOnBlack = 0x07;
}  // namespace

Pc::Pc() { set_video_mode(3); }

void Pc::set_video_mode(std::uint8_t mode) {
  video_mode_ = mode;
  for (int i = 0; i < kVideoBytes; i += 2) {
    video_[i] = kBlank;
    video_[i + 1] = kGreyOnBlack;
  }
  cursor_row_ = 0;
  cursor_col_ = 0;
}

KeyCode Pc::read_key() {
  for (;;) {
    const Input input = read_input();
    if (const KeyCode* key = std::get_if<KeyCode>(&input)) return *key;
  }
}

void Pc::set_cursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kScreenRows - 1);
  cursor_col_ = std::clamp(col, 0, kScreenCols - 1);
}

void Pc::bios_scroll(bool up, int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  top = std::clamp(top, 0, kScreenRows - 1);
  bottom = std::clamp(bottom, 0, kScreenRows - 1);
  left = std::clamp(left, 0, kScreenCols - 1);
  right = std::clamp(right, 0, kScreenCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Zero or too many lines become the whole height, so no row is moved and the window is only
  // blanked.
  if (lines <= 0 || lines > height) lines = height;
  const auto cell = [this](int row, int col) { return &video_[row * kRowBytes + col * 2]; };
  const std::size_t width_bytes = static_cast<std::size_t>(right - left + 1) * 2;
  if (up) {
    // Runs from the top so that each row is copied before it is overwritten: scrolling rows 0 to
    // 24 by 1 moves rows 1 to 24 up, then blanks row 24.
    for (int row = top; row + lines <= bottom; ++row) std::memmove(cell(row, left), cell(row + lines, left), width_bytes);
    for (int row = bottom - lines + 1; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) cell(row, col)[0] = kBlank, cell(row, col)[1] = attr;
  } else {
    // Runs from the bottom for the same reason, as the rows now move down.
    for (int row = bottom; row - lines >= top; --row) std::memmove(cell(row, left), cell(row - lines, left), width_bytes);
    for (int row = top; row < top + lines; ++row)
      for (int col = left; col <= right; ++col) cell(row, col)[0] = kBlank, cell(row, col)[1] = attr;
  }
}

void Pc::console_write(std::string_view bytes) {
  for (char c : bytes) console_char(static_cast<std::uint8_t>(c));
}

void Pc::console_line_feed() {
  if (cursor_row_ == kScreenRows - 1) {
    bios_scroll(true, 1, kGreyOnBlack, 0, 0, kScreenRows - 1, kScreenCols - 1);
  } else {
    ++cursor_row_;
  }
}

// The console of DOS: a line feed becomes CR LF, the text scrolls the whole
// screen at the bottom row, and the character cells keep their attribute.
void Pc::console_char(std::uint8_t c) {
  switch (c) {
    case '\n':
      cursor_col_ = 0;
      console_line_feed();
      return;
    case '\r':
      cursor_col_ = 0;
      return;
    case 0x07:
      bell();
      return;
    case 0x08:
      if (cursor_col_ > 0) --cursor_col_;
      return;
    default:
      break;
  }
  video_[cursor_row_ * kRowBytes + cursor_col_ * 2] = c;
  // Wraps at once after column 79, so a character in the bottom right cell scrolls the screen
  // straight away.
  if (++cursor_col_ == kScreenCols) {
    cursor_col_ = 0;
    console_line_feed();
  }
}

}  // namespace lumo
