// What the terminal's description (terminfo) says about the strings that
// draw on it. Read once when the terminal is taken over; the painter and the
// terminal backend build every byte they send from these.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace lumo {

struct TerminalCaps {
  std::string cursor_to;            // cup: moves the cursor, with row and column parameters
  std::string plain;                // sgr0: every attribute and colour off
  std::string bold_on;              // bold
  std::string dim_on;               // dim
  std::string blink_on;             // blink
  std::string reverse_on;           // rev
  std::string underline_on;         // smul
  std::string foreground;           // setaf, with the colour parameter
  std::string background;           // setab
  std::string line_drawing_on;      // smacs
  std::string line_drawing_off;     // rmacs
  std::string line_drawing_enable;  // enacs: sent once before line drawing works
  // acsc: the byte the terminal draws for each line-drawing letter (the
  // letters of the VT100 graphics set, e.g. 'q' for a horizontal line), 0
  // where it has none.
  std::array<char, 128> line_drawing_map{};
  std::string full_screen_on;   // smcup
  std::string full_screen_off;  // rmcup
  std::string cursor_shown;     // cnorm
  std::string clear_all;        // clear: blanks the screen, cursor at the top left
  std::string beep;             // bel
  bool margin_wraps = false;    // am: writing the last column moves to the next row
  bool wrap_delayed = false;    // xenl: ... only with the next character, so the last cell can be written
  bool moves_in_style = true;   // msgr: the cursor may move while attributes are on
  int color_count = 0;          // colors

  // The bytes that move the cursor to (row, col), counted from 0.
  std::string move_to(int row, int col) const;
  // The bytes that set colour `colour` through `format` (foreground or background).
  static std::string with_color(const std::string& format, int color);
  bool has_colors() const { return !foreground.empty() && !background.empty() && color_count > 0; }
};

// Reads the description of $TERM for the terminal on `fd`; nothing (and the
// reason in `error`) when there is none.
std::optional<TerminalCaps> load_terminal_caps(int fd, std::string& error);

}  // namespace lumo
