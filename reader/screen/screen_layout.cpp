/*
 * Keeps the window record, the shown positions and the cells on screen in step, reaching Video,
 * the document and the colours through one Reader. win_clear starts an empty body, win_put_line
 * adds a line at the cursor, and the scroll calls free a row at one edge for the next
 * win_put_line. Text lands at the video cursor, which show_message also moves, so win_set_cursor
 * has to come before more body lines.
 */
#include "reader/screen/screen_layout.h"

#include "reader/reader.h"

namespace lumo {

namespace {
// The 23 characters of the hint take columns 56 to 78, leaving column 79 blank.
constexpr int kHintCol = kScreenCols - 1 - static_cast<int>(kMessageHint.size());  // 56
constexpr std::uint8_t kBlank = ' ';
}  // namespace

void Screen::win_clear() {
  first_shown_ = last_shown_ = 0;
  r_.video.clear_rows(window_.top, window_.bottom);
  window_.fill_row = window_.top;
  win_set_cursor(0, 0);
}

void Screen::win_put_line(std::span<const std::uint8_t> text, TextPos position) {
  if (first_shown_ == 0 || position < first_shown_) first_shown_ = position;
  if (last_shown_ == 0 || position > last_shown_) last_shown_ = position;
  r_.video.put_text(text);
  win_set_cursor(window_.cursor_row + 1, 0);
  ++window_.fill_row;
}

void Screen::win_put_line(std::string_view text, TextPos position) { win_put_line(text_bytes(text), position); }

void Screen::win_scroll_up() {
  r_.video.scroll_rows(window_.top, window_.bottom, 0);
  // scroll_rows leaves the cursor alone on a monochrome adapter, so it is placed here in either
  // case.
  win_set_cursor(window_.bottom - window_.top, 0);
  first_shown_ = r_.document.next_line(first_shown_);
  --window_.fill_row;
}

void Screen::win_scroll_down() {
  const bool was_full = win_full();
  r_.video.scroll_rows(window_.top, window_.bottom, 1);
  win_set_cursor(0, 0);
  // When the body was not full, only a blank row falls off the bottom, so both values stay.
  if (was_full) {  // the old last line has left the screen
    last_shown_ = r_.document.prev_line(last_shown_);
    --window_.fill_row;
  }
}

void Screen::win_set_cursor(int row, int col) {
  window_.cursor_row = static_cast<std::int16_t>(row);
  window_.cursor_col = static_cast<std::int16_t>(col);
  r_.video.set_cursor(window_.top + row, col);
}

void Screen::win_set_header(int n) {
  // With top and header_rows both 2, n = 3 gives top 3. fill_row and the cursor are not moved;
  // win_clear sets them to the new top.
  window_.top = static_cast<std::int16_t>(window_.top - window_.header_rows + n);
  window_.header_rows = static_cast<std::int16_t>(n);
}

void Screen::highlight_cells(int first_row, int first_col, int last_row, int last_col) {
  r_.video.fill_attributes(window_.top + first_row, first_col, window_.top + last_row, last_col,
                           static_cast<std::uint8_t>(r_.colours.colors().cursor_select));
}

void Screen::unhighlight_cells(int first_row, int first_col, int last_row, int last_col) {
  r_.video.fill_attributes(window_.top + first_row, first_col, window_.top + last_row, last_col,
                           static_cast<std::uint8_t>(r_.colours.colors().main));
}

void Screen::message_home() {
  r_.video.set_cursor(kMessageRow, 0);
  r_.video.put_char(kBlank);
}

void Screen::show_message(std::span<const std::uint8_t> text) {
  const bool empty = text.empty() || text[0] == 0;
  if (!(empty && message_empty_)) {
    message_home();
    r_.video.clear_to_eol();
    r_.video.set_cursor(kMessageRow, kHintCol);
    r_.video.put_text(kMessageHint);
    message_home();
    r_.video.put_text(text);
  }
  message_empty_ = empty;
}

void Screen::show_message(std::string_view text) { show_message(text_bytes(text)); }

}  // namespace lumo
