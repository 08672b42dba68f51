/*
 * Draws the document window and the message line through Video, and records which part of the
 * document is visible. fill_row is an absolute screen row while the cursor row counts from top;
 * win_put_line advances both. A scroll only opens a blank row and puts the cursor there, so a
 * win_put_line has to follow to fill it and bring fill_row and the shown positions up to date.
 * Messages move the video cursor but not the window's cursor record, so win_set_cursor must run
 * before the next body line.
 */
#include "reader/screen/screen.h"

namespace lumo {

namespace {
constexpr std::uint8_t kBlank = ' ';
}  // namespace

void Screen::win_clear() {
  first_shown_ = last_shown_ = 0;
  video_.clear_rows(window_.top, window_.bottom);
  window_.fill_row = window_.top;
  win_set_cursor(0, 0);
}

void Screen::win_put_line(std::span<const std::uint8_t> text, TextPos position) {
  // Position 0 means nothing is shown, so the first line after win_clear sets both ends.
  if (first_shown_ == 0 || position < first_shown_) first_shown_ = position;
  if (last_shown_ == 0 || position > last_shown_) last_shown_ = position;
  video_.put_text(text);
  win_set_cursor(window_.cursor_row + 1, 0);
  ++window_.fill_row;
}

void Screen::win_put_line(std::string_view text, TextPos position) { win_put_line(text_bytes(text), position); }

void Screen::show_line(TextPos p) {
  const std::span<const std::uint8_t> line = document_.line_at(p);
  if (!line.empty()) win_put_line(line, p);
}

void Screen::win_scroll_up() {
  video_.scroll_rows(window_.top, window_.bottom, 0);
  win_set_cursor(window_.bottom - window_.top, 0);
  first_shown_ = document_.next_line(first_shown_);
  // In a full window with bottom 23, fill_row drops from 24 to 23 and the next win_put_line
  // restores 24.
  --window_.fill_row;
}

void Screen::win_scroll_down() {
  const bool was_full = win_full();
  video_.scroll_rows(window_.top, window_.bottom, 1);
  win_set_cursor(0, 0);
  if (was_full) {  // the old last line has left the screen
    last_shown_ = document_.prev_line(last_shown_);
    --window_.fill_row;
  }
}

void Screen::win_set_cursor(int row, int col) {
  window_.cursor_row = static_cast<std::int16_t>(row);
  window_.cursor_col = static_cast<std::int16_t>(col);
  video_.set_cursor(window_.top + row, col);
}

void Screen::win_set_header(int n) {
  window_.top = static_cast<std::int16_t>(window_.top - window_.header_rows + n);
  window_.header_rows = static_cast<std::int16_t>(n);
}

void Screen::highlight_cells(int first_row, int first_col, int last_row, int last_col) {
  video_.fill_attributes(window_.top + first_row, first_col, window_.top + last_row, last_col,
                         static_cast<std::uint8_t>(colors_.cursor_select));
}

// The whole rectangle gets the main colour, so highlighting that put_text markup drew there is
// lost too.
void Screen::unhighlight_cells(int first_row, int first_col, int last_row, int last_col) {
  video_.fill_attributes(window_.top + first_row, first_col, window_.top + last_row, last_col,
                         static_cast<std::uint8_t>(colors_.main));
}

void Screen::message_home() {
  video_.set_cursor(kMessageRow, 0);
  video_.put_char(kBlank);
}

void Screen::show_message(std::span<const std::uint8_t> text) {
  const bool empty = text.empty() || text[0] == 0;
  // A repeated empty message draws nothing and leaves the cursor where it is.
  if (!(empty && message_empty_)) {
    message_home();
    video_.clear_to_eol();
    video_.set_cursor(kMessageRow, kMessageHintCol);
    video_.put_text(kMessageHint);
    // Writing the hint moved the cursor, so it returns to column 1; a plain 60-character message
    // then covers columns 56 to 60 of the hint.
    message_home();
    video_.put_text(text);
  }
  message_empty_ = empty;
}

void Screen::show_message(std::string_view text) { show_message(text_bytes(text)); }

void Screen::invalid_key() {
  show_message("Invalid key.");
  service_.beep();
}

void Screen::invalid_selection() {
  show_message("Invalid selection.");
  service_.beep();
}

void Screen::end_of_document() { show_message("End of document."); }

}  // namespace lumo
