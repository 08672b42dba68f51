/*
 * Finds link marks in the text of the shown lines and works out which columns to highlight. A step
 * takes its order from the document's link table and then looks for each entry's mark in the
 * window, passing over entries that are not shown. Nothing is cached: lines and window limits are
 * read afresh on each call, so results hold only until the window changes.
 */
#include "reader/commands/link_marks.h"

#include <algorithm>

#include "platform/ascii.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr int kLastColumn = 79;
constexpr std::size_t kLabelMax = 6;

bool is_label_char(char c) { return ascii_is_alnum(c); }

// The byte at i of a line, 0 past its end: bytes beyond the line feed are
// never read and count as no mark.
std::uint8_t byte_at(const std::string& line, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < line.size() ? static_cast<std::uint8_t>(line[i]) : 0;
}

}  // namespace

// Stops at the first other character: "A1> Pears" gives "A1".
std::string copy_label(std::string_view text) {
  std::string label;
  for (char c : text) {
    if (!is_label_char(c) || label.size() == kLabelMax) break;
    label += c;
  }
  return label;
}

MarkPlace LinkMarks::find(std::string_view label_source) {
  // The ">" is part of what is sought, so "A" finds "<A>" but not "<A1>".
  const std::string wanted = copy_label(label_source) + ">";
  const Screen& s = screen_;
  const TextPos last = s.win_last_shown();
  for (TextPos p = s.win_first_shown(); p != 0; p = document_.next_line(p)) {
    const std::string line = line_text(p);
    for (std::size_t i = 0; i < line.size() && line[i] != '\n'; ++i) {
      if (line[i] == '<' && prefix_match(std::string_view(line).substr(i + 1), wanted))
        return {p, static_cast<std::int16_t>(i + 1)};
    }
    // Checked after the line is searched, so the last one shown is included.
    if (p == last) break;
  }
  return {};
}

bool LinkMarks::on_line(TextPos p) {
  if (p == 0) return false;
  const std::string line = line_text(p);
  return line.find('<') != std::string::npos;
}

std::uint16_t LinkMarks::walk(std::uint16_t handle, bool forward) {
  return forward ? document_.next_link(handle) : document_.prev_link(handle);
}

MarkPlace LinkMarks::step(TextPos p, int offset, bool forward) {
  // No current mark: takes the first entry, from the chosen end of the table, whose mark is shown.
  if (p == 0) {
    for (std::uint16_t h = walk(0, forward); h != 0; h = walk(h, forward)) {
      const MarkPlace m = find(entry_label(h));
      if (m.line != 0) return m;
    }
    return {};
  }
  if (offset < 0) service_.internal_error("command1", 418, "bad scol");
  const std::string line = line_text(p);
  // The offset is capped because substr throws when it starts past the end.
  const std::string label = copy_label(std::string_view(line).substr(std::min<std::size_t>(offset, line.size())));
  // The current entry is found again by its label, as a mark's place on the screen says nothing
  // about its place in the table.
  std::uint16_t start = walk(0, forward);
  while (start != 0 && !prefix_match(entry_label(start), label)) start = walk(start, forward);
  if (start == 0) service_.internal_error("command1", 425, "can't find link");

  std::uint16_t h = start;
  for (;;) {
    h = walk(h, forward);
    if (h == 0) {
      if (!whole_document_shown()) return {};
      h = walk(0, forward);  // the whole menu is shown: wrap around
    }
    // Back at the start, the current mark is the answer; without this test the wrapped walk would
    // never end when no other mark is shown.
    if (h == start) return {p, static_cast<std::int16_t>(offset)};
    const MarkPlace m = find(entry_label(h));
    if (m.line != 0) return m;
  }
}

bool LinkMarks::whole_document_shown() {
  const Screen& s = screen_;
  // True when the window starts at the top of the body and no line follows its last one.
  return s.win_first_shown() == s.win_body_top() && document_.next_line(s.win_last_shown()) == 0;
}

// In the header's example A has offset 3: the ">" is at 4, the description runs from 6 to 21, and
// the double blank stops q at 21, so the span ends at 23. Two steps back from the "<" at 2 give 0.
MarkSpan LinkMarks::span(TextPos p, int offset) {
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
    // Ends before the next "<" and at most two columns past the ">": "<A> <B>" ends at 3, and with
    // three blanks between the marks it ends at 4.
    end = std::min(stop - 2, mark_end + 2);  // another mark follows at once
  } else {
    int q = stop;
    for (;;) {
      const std::uint8_t c0 = byte_at(line, q);
      const std::uint8_t c1 = byte_at(line, q + 1);
      if (c0 < 0x20 || c1 < 0x20) break;
      // A colon followed by blanks does not end the description.
      if (c0 != ':' && c1 == ' ' && byte_at(line, q + 2) <= 0x20) break;
      // With "<" three bytes on, the span ends in the column just before it.
      if (byte_at(line, q + 3) == '<') break;
      ++q;
    }
    end = q + 2;
  }
  int first = offset - 1;
  for (int k = 0; k < 2 && first > 0 && byte_at(line, first - 1) == ' '; ++k) --first;
  // The two columns added past a long description could leave the screen, so the span is held
  // within columns 0 to 79.
  return {static_cast<std::int16_t>(std::max(first, 0)), static_cast<std::int16_t>(std::min(end, kLastColumn))};
}

std::string LinkMarks::line_text(TextPos p) {
  const std::span<const std::uint8_t> line = document_.line_at(p);
  return {reinterpret_cast<const char*>(line.data()), line.size()};
}

std::string LinkMarks::entry_label(std::uint16_t handle) { return std::string(document_.link_label(handle)); }

}  // namespace lumo
