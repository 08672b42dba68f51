// The screen layout: the document window (rows 0-23) and the message line (row 24).
//
//   row 0 .. header_rows-1    fixed header of the document window
//   row top .. bottom (23)    body of the window; scrolls
//   row 24                    message line:
//                             col 0 blank | col 1.. message | col 56..78 hint | col 79 blank
//
// The window's state is the Window record plus the shown positions
// (first_shown, last_shown, body_top; 0 means none); the histories save and
// restore both as a whole.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "reader/screen/color_set.h"
#include "reader/screen/video.h"
#include "reader/service/service.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

struct Window {
  std::int16_t top = 0;          // first row of the body: always header_rows
  std::int16_t bottom = 23;      // last row of the window
  std::int16_t fill_row = 0;     // the row below the last line put into the body
  std::int16_t header_rows = 0;  // fixed rows at the top of the window
  std::int16_t cursor_row = 0;   // window cursor, counted from top
  std::int16_t cursor_col = 0;
};

// The permanent hint at columns 56..78 of the message line.
inline constexpr std::string_view kMessageHint = "F6 to go back   F1-HELP";
inline constexpr int kMessageHintCol = kScreenCols - 1 - static_cast<int>(kMessageHint.size());  // 56

class Screen {
 public:
  Screen(Video& video, Document& document, const ColorSet& colors, Service& service)
      : video_(video), document_(document), colors_(colors), service_(service) {}

  // The body blanked in the main colour, nothing shown, the cursor at its top.
  void win_clear();
  // Shows one line at the window cursor (as far as its end character) and
  // moves the cursor to the next row.
  void win_put_line(std::span<const std::uint8_t> text, TextPos position);
  void win_put_line(std::string_view text, TextPos position);
  // The line of the current document at p (nothing for 0) put at the cursor.
  void show_line(TextPos p);
  // Make room for one more line at the bottom / at the top of the body.
  void win_scroll_up();
  void win_scroll_down();
  void win_set_cursor(int row, int col);
  int win_cursor_row() const { return window_.cursor_row; }
  int win_rows_left() const { return window_.bottom - window_.top - window_.cursor_row + 1; }
  bool win_full() const { return window_.fill_row == window_.bottom + 1; }
  // n fixed rows at the top; the rows above the new top keep what they show.
  void win_set_header(int n);
  void win_set_body_top(TextPos position) { first_shown_ = body_top_ = position; }
  TextPos win_body_top() const { return body_top_; }
  TextPos win_first_shown() const { return first_shown_; }
  TextPos win_last_shown() const { return last_shown_; }

  // The whole window state, saved with a view and put back with it.
  const Window& window() const { return window_; }
  void set_window(const Window& window) { window_ = window; }
  void set_shown(TextPos first, TextPos last, TextPos body_top) {
    first_shown_ = first;
    last_shown_ = last;
    body_top_ = body_top;
  }

  // Marks (and unmarks) cells of the body without rewriting them; rows are
  // counted from top.
  void highlight_cells(int first_row, int first_col, int last_row, int last_col);
  void unhighlight_cells(int first_row, int first_col, int last_row, int last_col);

  // The cursor to row 24, column 1, after the blank of column 0.
  void message_home();
  // Shows the text on the message line over the hint; an empty text leaves
  // only the hint. The cursor is left after the message.
  void show_message(std::span<const std::uint8_t> text);
  void show_message(std::string_view text);

  // The replies that many commands share; the first two with the bell.
  void invalid_key();
  void invalid_selection();
  void end_of_document();

 private:
  Video& video_;
  Document& document_;
  const ColorSet& colors_;
  Service& service_;
  Window window_;
  TextPos first_shown_ = 0;
  TextPos last_shown_ = 0;
  TextPos body_top_ = 0;
  bool message_empty_ = false;  // the line shows only the hint; clear at start so the first call draws
};

}  // namespace lumo
