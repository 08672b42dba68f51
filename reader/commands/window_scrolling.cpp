// Filling and scrolling the document window: Home, End, PgDn, PgUp, Space,
// Tab, and the fixed header lines at the top of a document.
#include "reader/reader.h"

namespace lumo {

namespace {

// Header lines begin with "[" after leading blanks.
bool is_header_line(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && line[i] == '[';
}

}  // namespace

void Viewer::fill_window(TextPos p) {
  Screen& s = r_.screen;
  s.win_clear();
  while (p != 0 && s.win_rows_left() > 0) {
    r_.document.show_line(p);
    p = next(p);
  }
}

TextPos Viewer::back_lines(int n, TextPos p) {
  TextPos r = p;
  const TextPos body_top = r_.screen.win_body_top();
  while (n > 0) {
    --n;
    r = prev(p);
    if (r == 0 || p == body_top) break;
    p = r;
  }
  return r;
}

TextPos Viewer::centre_top(TextPos p) {
  r_.screen.win_clear();
  int n = r_.screen.win_rows_left();
  while (n > 0 && next(p) != 0) {
    p = next(p);
    n -= 2;
  }
  return next(back_lines(r_.screen.win_rows_left(), p));
}

// The leading lines that begin with "[" stay fixed while the body scrolls.
// At least one row is kept for the body, so a document that begins with a
// screenful of such lines still scrolls.
void Viewer::fix_header() {
  Screen& s = r_.screen;
  s.win_set_header(0);
  TextPos a = s.win_first_shown();
  s.win_set_body_top(a);
  const int max_header = s.win_cursor_row() + s.win_rows_left() - 1;
  int i = 0;
  while (a != 0) {
    if (!is_header_line(line_text(a)) || i == max_header) {
      s.win_set_header(i);
      s.win_set_body_top(a);
      return;
    }
    ++i;
    a = next(a);
  }
}

void Viewer::line_down() {
  Screen& s = r_.screen;
  const TextPos below = next(s.win_last_shown());
  if (below != 0) {
    s.win_scroll_up();
    r_.document.show_line(below);
  }
  if (next(s.win_last_shown()) == 0) r_.service.end_of_document();
}

void Viewer::line_up() {
  Screen& s = r_.screen;
  if (s.win_first_shown() == s.win_body_top()) return;
  const TextPos above = prev(s.win_first_shown());
  s.win_scroll_down();
  r_.document.show_line(above);
}

bool Viewer::whole_document_shown() {
  const Screen& s = r_.screen;
  return s.win_first_shown() == s.win_body_top() && next(s.win_last_shown()) == 0;
}

void Viewer::home_command() {
  r_.search.set_search_pos(0);
  select_pos_ = 0;
  r_.screen.win_set_header(0);
  fill_window(next(0));
  fix_header();
  select_first(0);
}

void Viewer::end_command() {
  const Screen& s = r_.screen;
  fill_window(next(back_lines(s.win_cursor_row() + s.win_rows_left() + 1, 0)));
  select_first(kLastPlace);
  r_.service.end_of_document();
}

void Viewer::page_down() {
  Screen& s = r_.screen;
  if (next(s.win_last_shown()) != 0) {
    fill_window(s.win_last_shown());
    // The fill took the highlight away; a link cursor still shown gets it back.
    if (mode() == MODE_MENU && select_pos_ != 0 && row_of(select_pos_) >= 0)
      select_link(select_pos_, select_offset_);
    else
      select_first(0);
  }
  if (next(s.win_last_shown()) == 0) r_.service.end_of_document();
}

void Viewer::page_up() {
  Screen& s = r_.screen;
  if (s.win_first_shown() == s.win_body_top()) return;
  const int height = s.win_cursor_row() + s.win_rows_left();
  fill_window(next(back_lines(height, s.win_first_shown())));
  if (mode() == MODE_MENU && select_pos_ != 0 && row_of(select_pos_) >= 0)
    select_link(select_pos_, select_offset_);
  else
    select_first(kLastPlace);
}

void Viewer::cursor_down() {
  if (is_list_mode())
    line_cursor_down();
  else if (mode() == MODE_MENU)
    link_cursor_down();
  else
    line_down();
}

void Viewer::cursor_up() {
  if (is_list_mode())
    line_cursor_up();
  else if (mode() == MODE_MENU)
    link_cursor_up();
  else
    line_up();
}

void Viewer::space_command() {
  Screen& s = r_.screen;
  if (mode() == MODE_MENU) {
    if (select_pos_ != 0) {
      line_down();
      if (row_of(select_pos_) >= 0) return;  // the highlight moved with the text
      if (!end_link(true)) select_pos_ = 0;
    } else {
      line_down();
      if (has_mark(s.win_last_shown())) end_link(true);
    }
  } else if (is_list_mode()) {
    if (select_pos_ != 0 && select_pos_ == s.win_first_shown()) deselect_line(select_pos_);
    line_down();
    if (select_pos_ == 0) select_first(0);
  } else {
    line_down();
  }
}

void Viewer::tab_command() {
  Screen& s = r_.screen;
  if (mode() == MODE_MENU) {
    if (select_pos_ != 0) {
      line_up();
      if (row_of(select_pos_) >= 0) return;
      if (!end_link(false)) select_pos_ = 0;
    } else {
      line_up();
      if (has_mark(s.win_first_shown())) end_link(false);
    }
  } else if (is_list_mode()) {
    if (select_pos_ != 0 && select_pos_ == s.win_last_shown()) deselect_line(select_pos_);
    line_up();
    if (select_pos_ == 0) select_line(prev_selectable(0));
  } else {
    line_up();
  }
}

}  // namespace lumo
