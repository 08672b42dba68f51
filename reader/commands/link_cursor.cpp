// The link cursor of menu documents: it stands on a link mark ("<A>") of a
// shown line and moves in the order of the document's link table, not in
// screen order.
//
// The highlight covers the mark and the text that describes it:
//
//   "  <A> Apples and pears  <B> Bananas"
//    ^^^^^^^^^^^^^^^^^^^^^^^^                 A: columns 0-23
//                          ^^^^^^^^^^^^^^^    B: columns 22-36
//
// up to two blanks before the "<", and two columns past the description,
// which ends at a double blank, at the line's end, or before another mark.
#include <algorithm>

#include "reader/reader.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr int kLastColumn = 79;
constexpr std::size_t kLabelMax = 6;

bool is_label_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The byte at i of a line, 0 past its end: bytes beyond the line feed are
// never read and count as no mark.
std::uint8_t byte_at(const std::string& line, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < line.size() ? static_cast<std::uint8_t>(line[i]) : 0;
}

}  // namespace

std::string copy_label(std::string_view text) {
  std::string label;
  for (char c : text) {
    if (!is_label_char(c) || label.size() == kLabelMax) break;
    label += c;
  }
  return label;
}

MarkPlace Viewer::find_mark(std::string_view label_source) {
  const std::string wanted = copy_label(label_source) + ">";
  const Screen& s = r_.screen;
  const TextPos last = s.win_last_shown();
  for (TextPos p = s.win_first_shown(); p != 0; p = next(p)) {
    const std::string line = line_text(p);
    for (std::size_t i = 0; i < line.size() && line[i] != '\n'; ++i) {
      if (line[i] == '<' && prefix_match(std::string_view(line).substr(i + 1), wanted))
        return {p, static_cast<std::int16_t>(i + 1)};
    }
    if (p == last) break;
  }
  return {};
}

bool Viewer::has_mark(TextPos p) {
  if (p == 0) return false;
  const std::string line = line_text(p);
  return line.find('<') != std::string::npos;
}

void Viewer::select_link(TextPos p, int offset) {
  const int row = row_of(p);
  if (row < 0) {
    select_pos_ = 0;
    select_offset_ = -1;
    mark_first_ = mark_last_ = -1;
    return;
  }
  const std::string line = line_text(p);
  // Over the label to the ">" that closes the mark.
  int i = offset;
  while (byte_at(line, i) >= 0x20 && byte_at(line, i) != '>') ++i;
  if (byte_at(line, i) == '>') ++i;
  const int mark_end = i - 1;
  // Over the blanks after it, to one past the first byte that is not a blank.
  while (byte_at(line, i) == ' ') ++i;
  if (byte_at(line, i) >= 0x20) ++i;
  const int stop = i;
  int end;
  if (byte_at(line, stop - 1) == '<') {
    end = std::min(stop - 2, mark_end + 2);  // another mark follows at once
  } else {
    int q = stop;
    for (;;) {
      const std::uint8_t c0 = byte_at(line, q);
      const std::uint8_t c1 = byte_at(line, q + 1);
      if (c0 < 0x20 || c1 < 0x20) break;
      if (c0 != ':' && c1 == ' ' && byte_at(line, q + 2) <= 0x20) break;
      if (byte_at(line, q + 3) == '<') break;
      ++q;
    }
    end = q + 2;
  }
  int first = offset - 1;
  for (int k = 0; k < 2 && first > 0 && byte_at(line, first - 1) == ' '; ++k) --first;
  mark_first_ = static_cast<std::int16_t>(std::max(first, 0));
  mark_last_ = static_cast<std::int16_t>(std::min(end, kLastColumn));
  r_.screen.highlight_cells(row, mark_first_, row, mark_last_);
  select_pos_ = p;
  select_offset_ = static_cast<std::int16_t>(offset);
}

void Viewer::deselect_link() {
  const int row = row_of(select_pos_);
  if (row >= 0 && mark_first_ >= 0 && mark_last_ >= 0) r_.screen.unhighlight_cells(row, mark_first_, row, mark_last_);
  select_pos_ = 0;
  mark_first_ = mark_last_ = -1;
}

std::uint16_t Viewer::walk_link(std::uint16_t handle, bool forward) {
  return forward ? r_.document.next_link(handle) : r_.document.prev_link(handle);
}

MarkPlace Viewer::step_link(TextPos p, int offset, bool forward) {
  if (p == 0) {
    for (std::uint16_t h = walk_link(0, forward); h != 0; h = walk_link(h, forward)) {
      const MarkPlace m = find_mark(entry_label(h));
      if (m.line != 0) return m;
    }
    return {};
  }
  if (offset < 0) r_.service.internal_error("command1", 418, "bad scol");
  const std::string line = line_text(p);
  const std::string label = copy_label(std::string_view(line).substr(std::min<std::size_t>(offset, line.size())));
  std::uint16_t start = walk_link(0, forward);
  while (start != 0 && !prefix_match(entry_label(start), label)) start = walk_link(start, forward);
  if (start == 0) r_.service.internal_error("command1", 425, "can't find link");

  std::uint16_t h = start;
  for (;;) {
    h = walk_link(h, forward);
    if (h == 0) {
      if (!whole_document_shown()) return {};
      h = walk_link(0, forward);  // the whole menu is shown: wrap around
    }
    if (h == start) return {p, static_cast<std::int16_t>(offset)};
    const MarkPlace m = find_mark(entry_label(h));
    if (m.line != 0) return m;
  }
}

bool Viewer::link_move(bool forward) {
  const MarkPlace m = step_link(select_pos_, select_offset_, forward);
  if (m.line == 0) return false;
  deselect_link();
  select_link(m.line, m.offset);
  return true;
}

bool Viewer::end_link(bool forward) {
  const MarkPlace m = step_link(0, 0, forward);
  if (m.line == 0) return false;
  select_link(m.line, m.offset);
  return true;
}

void Viewer::link_cursor_down() {
  Screen& s = r_.screen;
  if (select_pos_ != 0) {
    if (link_move(true)) return;
    line_down();
    if (row_of(select_pos_) >= 0)
      link_move(true);
    else
      select_pos_ = 0;  // scrolled away with its highlight
  } else {
    line_down();
    if (has_mark(s.win_first_shown()) || has_mark(s.win_last_shown())) end_link(true);
  }
}

void Viewer::link_cursor_up() {
  Screen& s = r_.screen;
  if (select_pos_ != 0) {
    if (link_move(false)) return;
    line_up();
    if (row_of(select_pos_) >= 0)
      link_move(false);
    else
      select_pos_ = 0;
  } else {
    line_up();
    if (has_mark(s.win_first_shown()) || has_mark(s.win_last_shown())) end_link(true);
  }
}

void Viewer::select_typed_link(std::string_view label) {
  if (mode() != MODE_MENU) return;
  const MarkPlace m = find_mark(label);
  if (m.line == 0) return;
  if (select_pos_ != 0) deselect_link();
  select_link(m.line, m.offset);
}

}  // namespace lumo
