// The document window: filling and scrolling (Home, End, PgDn, PgUp, Space,
// Tab, the fixed header lines at the top of a document), the line cursor,
// the link cursor, and the selection behind Enter and the typed letters.
#include "reader/commands/viewer.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "reader/commands/link_follower.h"
#include "reader/commands/navigator.h"
#include "reader/service/docid.h"
#include "reader/service/text_helpers.h"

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
  Screen& s = screen_;
  s.win_clear();
  while (p != 0 && s.win_rows_left() > 0) {
    screen_.show_line(p);
    p = next(p);
  }
}

TextPos Viewer::back_lines(int n, TextPos p) {
  TextPos r = p;
  const TextPos body_top = screen_.win_body_top();
  while (n > 0) {
    --n;
    r = prev(p);
    if (r == 0 || p == body_top) break;
    p = r;
  }
  return r;
}

TextPos Viewer::centre_top(TextPos p) {
  screen_.win_clear();
  int n = screen_.win_rows_left();
  while (n > 0 && next(p) != 0) {
    p = next(p);
    n -= 2;
  }
  return next(back_lines(screen_.win_rows_left(), p));
}

// The leading lines that begin with "[" stay fixed while the body scrolls.
// At least one row is kept for the body, so a document that begins with a
// screenful of such lines still scrolls.
void Viewer::fix_header() {
  Screen& s = screen_;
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
  Screen& s = screen_;
  const TextPos below = next(s.win_last_shown());
  if (below != 0) {
    s.win_scroll_up();
    screen_.show_line(below);
  }
  if (next(s.win_last_shown()) == 0) screen_.end_of_document();
}

void Viewer::line_up() {
  Screen& s = screen_;
  if (s.win_first_shown() == s.win_body_top()) return;
  const TextPos above = prev(s.win_first_shown());
  s.win_scroll_down();
  screen_.show_line(above);
}

void Viewer::home_command() {
  search_.set_search_pos(0);
  select_pos_ = 0;
  screen_.win_set_header(0);
  fill_window(next(0));
  fix_header();
  select_first(0);
}

void Viewer::end_command() {
  const Screen& s = screen_;
  fill_window(next(back_lines(s.win_cursor_row() + s.win_rows_left() + 1, 0)));
  select_first(kLastPlace);
  screen_.end_of_document();
}

void Viewer::page_down() {
  Screen& s = screen_;
  if (next(s.win_last_shown()) != 0) {
    fill_window(s.win_last_shown());
    // The fill took the highlight away; a link cursor still shown gets it back.
    if (mode() == MODE_MENU && select_pos_ != 0 && row_of(select_pos_) >= 0)
      select_link(select_pos_, select_offset_);
    else
      select_first(0);
  }
  if (next(s.win_last_shown()) == 0) screen_.end_of_document();
}

void Viewer::page_up() {
  Screen& s = screen_;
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
  Screen& s = screen_;
  if (mode() == MODE_MENU) {
    if (select_pos_ != 0) {
      line_down();
      if (row_of(select_pos_) >= 0) return;  // the highlight moved with the text
      if (!end_link(true)) select_pos_ = 0;
    } else {
      line_down();
      if (marks_.on_line(s.win_last_shown())) end_link(true);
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
  Screen& s = screen_;
  if (mode() == MODE_MENU) {
    if (select_pos_ != 0) {
      line_up();
      if (row_of(select_pos_) >= 0) return;
      if (!end_link(false)) select_pos_ = 0;
    } else {
      line_up();
      if (marks_.on_line(s.win_first_shown())) end_link(false);
    }
  } else if (is_list_mode()) {
    if (select_pos_ != 0 && select_pos_ == s.win_last_shown()) deselect_line(select_pos_);
    line_up();
    if (select_pos_ == 0) select_line(prev_selectable(0));
  } else {
    line_up();
  }
}

// How the viewer reads the current document: line steps and line bytes.
//
// A line's bytes are copied out of the buffer pool, because the next line
// step may load another chunk into the buffer that holds them.

TextPos Viewer::next(TextPos p) { return document_.next_line(p); }

TextPos Viewer::prev(TextPos p) { return document_.prev_line(p); }

std::string Viewer::line_text(TextPos p) {
  if (p == 0) return {};
  const std::uint8_t* start = document_.pos_ptr(p);
  if (start == nullptr) return {};
  // Every chunk closes its text with a line feed, so the scan ends inside it.
  const std::uint8_t* end = start;
  while (*end != '\n') ++end;
  return std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start) + 1);
}

int Viewer::mode() { return document_.mode(); }

bool Viewer::is_list_mode() {
  const int m = mode();
  return m == MODE_INDEX || m == MODE_LIST;
}

// The line cursor of index and list documents, and where each mode puts
// its cursor first.

namespace {
constexpr int kLineFirstColumn = 1;
constexpr int kLineLastColumn = 78;
constexpr std::uint8_t kEntryMark = 0x1E;  // begins an index entry, shown as a blank
}  // namespace

bool Viewer::cursor_to_selection() {
  const int row = row_of(select_pos_);
  if (row < 0) return false;
  int col = 0;
  if (mode() == MODE_MENU && mark_first_ >= 0)
    col = mark_first_;
  else if (is_list_mode())
    col = kLineFirstColumn;
  else
    return false;
  video_.set_cursor(screen_.window().top + row, col);
  return true;
}

int Viewer::row_of(TextPos p) {
  if (p == 0) return -1;
  const Screen& s = screen_;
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
  if (document_.is_contents_list()) return video_.text_has_char('|', line);
  const auto first = static_cast<std::uint8_t>(line[0]);
  return first == kEntryMark || (first > 0x20 && first != '[');
}

TextPos Viewer::next_selectable(TextPos p) {
  const Screen& s = screen_;
  for (;;) {
    if (p == s.win_last_shown()) return 0;
    p = p == 0 ? s.win_first_shown() : next(p);
    if (p == 0) return 0;  // ran off the document below the window
    if (is_selectable(p)) return p;
  }
}

TextPos Viewer::prev_selectable(TextPos p) {
  const Screen& s = screen_;
  for (;;) {
    if (p == s.win_first_shown()) return 0;
    p = p == 0 ? s.win_last_shown() : prev(p);
    if (p == 0) return 0;
    if (is_selectable(p)) return p;
  }
}

void Viewer::select_line(TextPos p) {
  const int row = row_of(p);
  if (row >= 0) {
    screen_.highlight_cells(row, kLineFirstColumn, row, kLineLastColumn);
    select_pos_ = p;
  } else {
    select_pos_ = 0;
  }
}

void Viewer::deselect_line(TextPos p) {
  const int row = row_of(p);
  if (row >= 0) screen_.unhighlight_cells(row, kLineFirstColumn, row, kLineLastColumn);
  select_pos_ = 0;
}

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
    deselect_line(s);
    select_line(n);
  } else {
    select_line(s);  // the same line, one row higher now, or none if it left
  }
}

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
    select_line(p == kLastPlace ? prev_selectable(0) : next_selectable(p));
  } else if (mode() == MODE_MENU) {
    end_link(p != kLastPlace);
  }
}

// The link cursor of menu documents: it stands on a link mark ("<A>") of a
// shown line and moves in the order of the document's link table, not in
// screen order. LinkMarks finds the marks and the columns they cover.

void Viewer::select_link(TextPos p, int offset) {
  const int row = row_of(p);
  if (row < 0) {
    select_pos_ = 0;
    select_offset_ = -1;
    mark_first_ = mark_last_ = -1;
    return;
  }
  const MarkSpan span = marks_.span(p, offset);
  mark_first_ = span.first;
  mark_last_ = span.last;
  screen_.highlight_cells(row, mark_first_, row, mark_last_);
  select_pos_ = p;
  select_offset_ = static_cast<std::int16_t>(offset);
}

void Viewer::select_clicked(TextPos p, int offset) {
  if (mode() == MODE_MENU) {
    deselect_link();
    select_link(p, offset);
  } else if (is_list_mode()) {
    if (select_pos_ != 0) deselect_line(select_pos_);
    select_line(p);
  }
}

void Viewer::deselect_link() {
  const int row = row_of(select_pos_);
  if (row >= 0 && mark_first_ >= 0 && mark_last_ >= 0) screen_.unhighlight_cells(row, mark_first_, row, mark_last_);
  select_pos_ = 0;
  mark_first_ = mark_last_ = -1;
}

bool Viewer::link_move(bool forward) {
  const MarkPlace m = marks_.step(select_pos_, select_offset_, forward);
  if (m.line == 0) return false;
  deselect_link();
  select_link(m.line, m.offset);
  return true;
}

bool Viewer::end_link(bool forward) {
  const MarkPlace m = marks_.step(0, 0, forward);
  if (m.line == 0) return false;
  select_link(m.line, m.offset);
  return true;
}

void Viewer::link_cursor_down() {
  Screen& s = screen_;
  if (select_pos_ != 0) {
    if (link_move(true)) return;
    line_down();
    if (row_of(select_pos_) >= 0)
      link_move(true);
    else
      select_pos_ = 0;  // scrolled away with its highlight
  } else {
    line_down();
    if (marks_.on_line(s.win_first_shown()) || marks_.on_line(s.win_last_shown())) end_link(true);
  }
}

void Viewer::link_cursor_up() {
  Screen& s = screen_;
  if (select_pos_ != 0) {
    if (link_move(false)) return;
    line_up();
    if (row_of(select_pos_) >= 0)
      link_move(false);
    else
      select_pos_ = 0;
  } else {
    line_up();
    if (marks_.on_line(s.win_first_shown()) || marks_.on_line(s.win_last_shown())) end_link(true);
  }
}

void Viewer::select_typed_link(std::string_view label) {
  if (mode() != MODE_MENU) return;
  const MarkPlace m = marks_.find(label);
  if (m.line == 0) return;
  if (select_pos_ != 0) deselect_link();
  select_link(m.line, m.offset);
}

// Acting on what is selected or typed: Enter on an index, list or contents
// line or on a link mark, the letter jump of an index, typed labels, and
// the show-control switch.
//
// Lines that lead to a document:
//
//   index, list     shown text, 0x1F or CR, offset digits, one separator,
//                   volume digits            "Apples\x1F" "471,12"
//   contents list   shown text, "|", blanks, file name   "Chapter one|  ch1.txt"
//   index entry     0x1E, three blanks, the entry's first letter at byte 4

namespace {

constexpr std::uint8_t kTargetMark = 0x1F;
constexpr std::size_t kFileNameMax = 62;
constexpr std::size_t kEntryLetter = 4;  // byte of an index entry's first letter

bool is_letter(KeyCode k) { return ascii_is_letter(k); }

// A run of decimal digits from i on, taken modulo 2^32 as the 32-bit
// arithmetic of the stored format does; i is left after the run.
std::uint32_t read_number(const std::string& line, std::size_t& i) {
  std::uint32_t value = 0;
  while (i < line.size() && ascii_is_digit(line[i])) {
    value = value * 10U + static_cast<std::uint32_t>(line[i] - '0');
    ++i;
  }
  return value;
}

// The bytes of a line before its line feed.
std::size_t shown_length(const std::string& line) {
  const std::size_t lf = line.find('\n');
  return lf == std::string::npos ? line.size() : lf;
}

// Index entries: bytes 1 to 3 blank, byte 4 not.
bool is_index_entry(const std::string& line) {
  return shown_length(line) > kEntryLetter && line[1] == ' ' && line[2] == ' ' && line[3] == ' ' &&
         line[kEntryLetter] != ' ';
}

// Lines too short to hold byte 4 compare lower than every letter.
bool reaches_letter(const std::string& line, char letter) {
  if (shown_length(line) <= kEntryLetter) return false;
  return static_cast<signed char>(ascii_upper(line[kEntryLetter])) >= static_cast<signed char>(letter);
}

}  // namespace

void Viewer::enter_command() {
  if (is_list_mode())
    select_doc();
  else if (mode() == MODE_MENU)
    follow_selected();
  else
    screen_.invalid_key();
}

void Viewer::select_doc() {
  if (!is_list_mode() || select_pos_ == 0) return;
  const std::string line = line_text(select_pos_);
  const std::size_t end = shown_length(line);

  if (document_.is_contents_list()) {
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos || bar >= end) return;
    const std::string_view rest = std::string_view(line).substr(bar + 1);
    std::array<char, kFileNameMax + 1> name{};
    copy_until(rest.substr(skip_blanks(rest)), name, " \r\n");
    DocId d;
    docid_make_file(d, name.data());
    if (!navigator_.open_named(d)) screen_.show_message("Document not found.");
    return;
  }

  if (!is_selectable(select_pos_)) return;
  std::size_t i = 0;
  while (i < end && static_cast<std::uint8_t>(line[i]) != kTargetMark && line[i] != '\r') ++i;
  if (i == end) service_.internal_error("command1", 916, "select_doc: can't find doc nbr");
  ++i;
  const std::uint32_t offset = read_number(line, i);
  if (i < end) ++i;  // the separator
  const auto volume = static_cast<std::uint16_t>(read_number(line, i));
  navigator_.open_indexed(docid_for(volume, offset));
}

void Viewer::follow_selected() {
  if (select_pos_ == 0) {
    screen_.show_message("No selection.");
    return;
  }
  const std::string line = line_text(select_pos_);
  const std::size_t from = select_offset_ < 0 ? line.size() : std::min<std::size_t>(select_offset_, line.size());
  links_.golink(copy_label(std::string_view(line).substr(from)));
}

void Viewer::typed_key(KeyCode key) {
  // The echo at the start of the cleared message line goes through
  // show_message, so that the next key clears it again like any message.
  const char echo[2] = {static_cast<char>(key), '\0'};
  screen_.show_message(echo);
  const bool digit = key >= '0' && key <= '9';
  const int m = mode();
  if (m == MODE_INDEX || m == MODE_LIST) {
    if (digit)
      screen_.invalid_key();
    else if (m == MODE_INDEX)
      index_jump(ascii_upper(static_cast<char>(key)));
    return;
  }
  links_.key_link(is_letter(key) ? static_cast<KeyCode>(ascii_upper(static_cast<char>(key))) : key);
}

void Viewer::index_jump(char letter) {
  TextPos line = 0;
  const TextPos first = next(0);
  TextPos p = first == 0 ? 0 : next(first);
  while (p != 0 && !is_index_entry(line_text(p))) p = next(p);
  while (p != 0 && !reaches_letter(line_text(p), letter)) p = next(p);
  line = p != 0 ? p : prev(0);

  select_pos_ = line;
  fill_window(next(back_lines(3, line)));
  select_first(prev(line));
}

void Viewer::show_control_command() {
  if (!keyboard_.debug_mode()) {
    screen_.invalid_key();
    return;
  }
  show_control_ = !show_control_;
  screen_.show_message(show_control_ ? "show-control is on." : "show-control is off.");
}

}  // namespace lumo
