// The line cursor of index and list documents, and where each mode puts
// its cursor first.
#include "reader/reader.h"

namespace lumo {

namespace {
constexpr int kLineFirstColumn = 1;
constexpr int kLineLastColumn = 78;
constexpr std::uint8_t kEntryMark = 0x1E;  // begins an index entry, shown as a blank
}  // namespace

// Counts lines from the first one shown; -1 for 0 and for a line outside the window. The last line
// is compared before the walk stops at it.
int Viewer::row_of(TextPos p) {
  if (p == 0) return -1;
  const Screen& s = r_.screen;
  TextPos q = s.win_first_shown();
  const TextPos last = s.win_last_shown();
  for (int row = 0; q != 0; ++row) {
    if (q == p) return row;
    if (q == last) return -1;
    q = next(q);
  }
  return -1;
}

bool Viewer::is_selectable(TextPos p) {
  const std::string line = line_text(p);
  if (line.empty()) return false;
  // In a contents list only lines with a "|" are entries.
  if (r_.document.is_contents_list()) return r_.video.text_has_char('|', line);
  const auto first = static_cast<std::uint8_t>(line[0]);
  // The entry mark lies below 0x20, so it needs its own test; blank-led and empty lines fail the
  // second one.
  return first == kEntryMark || (first > 0x20 && first != '[');
}

// The line p itself is no candidate; 0 starts at the first line shown.
TextPos Viewer::next_selectable(TextPos p) {
  const Screen& s = r_.screen;
  for (;;) {
    if (p == s.win_last_shown()) return 0;
    p = p == 0 ? s.win_first_shown() : next(p);
    if (p == 0) return 0;  // ran off the document below the window
    if (is_selectable(p)) return p;
  }
}

TextPos Viewer::prev_selectable(TextPos p) {
  const Screen& s = r_.screen;
  for (;;) {
    if (p == s.win_first_shown()) return 0;
    p = p == 0 ? s.win_last_shown() : prev(p);
    if (p == 0) return 0;
    if (is_selectable(p)) return p;
  }
}

// Leaves an earlier highlight alone, so callers that move the cursor deselect first.
void Viewer::select_line(TextPos p) {
  const int row = row_of(p);
  if (row >= 0) {
    r_.screen.highlight_cells(row, kLineFirstColumn, row, kLineLastColumn);
    select_pos_ = p;
  } else {
    select_pos_ = 0;
  }
}

// The position is forgotten even when the line has left the window.
void Viewer::deselect_line(TextPos p) {
  const int row = row_of(p);
  if (row >= 0) r_.screen.unhighlight_cells(row, kLineFirstColumn, row, kLineLastColumn);
  select_pos_ = 0;
}

// Looks for the next line within the window first and scrolls one line only when there is none.
// With nothing selected it scrolls, then takes the lowest selectable line.
void Viewer::line_cursor_down() {
  const TextPos s = select_pos_;
  if (s == 0) {
    line_down();
    select_line(prev_selectable(0));
    return;
  }
  TextPos n = next_selectable(s);
  if (n == 0) {
    line_down();
    n = next_selectable(s);
  }
  if (n != 0) {
    // Deselecting comes first because it zeroes select_pos_ and would wipe the new selection.
    deselect_line(s);
    select_line(n);
  } else {
    select_line(s);  // the same line, one row higher now, or none if it left
  }
}

// The mirror of moving down: without a selection it takes the topmost selectable line after
// scrolling.
void Viewer::line_cursor_up() {
  const TextPos s = select_pos_;
  if (s == 0) {
    line_up();
    select_line(next_selectable(0));
    return;
  }
  TextPos n = prev_selectable(s);
  if (n == 0) {
    line_up();
    n = prev_selectable(s);
  }
  if (n != 0) {
    deselect_line(s);
    select_line(n);
  } else {
    select_line(s);
  }
}

void Viewer::select_first(TextPos p) {
  if (is_list_mode()) {
    // Here p is the line to start after; a menu only distinguishes the last place from the rest.
    select_line(p == kLastPlace ? prev_selectable(0) : next_selectable(p));
  } else if (mode() == MODE_MENU) {
    end_link(p != kLastPlace);
  }
}

}  // namespace lumo
