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
#include <array>

#include "reader/reader.h"
#include "reader/service/docid.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr std::uint8_t kTargetMark = 0x1F;
constexpr std::size_t kFileNameMax = 62;
constexpr std::size_t kEntryLetter = 4;  // byte of an index entry's first letter

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(KeyCode k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A run of decimal digits from i on, taken modulo 2^32 as the 32-bit
// arithmetic of the stored format does; i is left after the run.
std::uint32_t read_number(const std::string& line, std::size_t& i) {
  std::uint32_t value = 0;
  while (i < line.size() && is_digit(line[i])) {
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
  return static_cast<signed char>(upper(line[kEntryLetter])) >= static_cast<signed char>(letter);
}

}  // namespace

void Viewer::enter_command() {
  if (is_list_mode())
    select_doc();
  else if (mode() == MODE_MENU)
    follow_selected();
  else
    r_.service.invalid_key();
}

void Viewer::select_doc() {
  if (!is_list_mode() || select_pos_ == 0) return;
  const std::string line = line_text(select_pos_);
  const std::size_t end = shown_length(line);

  if (r_.document.is_contents_list()) {
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos || bar >= end) return;
    const std::string_view rest = std::string_view(line).substr(bar + 1);
    std::array<char, kFileNameMax + 1> name{};
    copy_until(rest.substr(skip_blanks(rest)), name, " \r\n");
    DocId d;
    docid_make_file(d, name.data());
    if (r_.navigator.open_named(d) == 0) r_.screen.show_message("Document not found.");
    return;
  }

  if (!is_selectable(select_pos_)) return;
  std::size_t i = 0;
  while (i < end && static_cast<std::uint8_t>(line[i]) != kTargetMark && line[i] != '\r') ++i;
  if (i == end) r_.service.internal_error("command1", 916, "select_doc: can't find doc nbr");
  ++i;
  const std::uint32_t offset = read_number(line, i);
  if (i < end) ++i;  // the separator
  const auto volume = static_cast<std::uint16_t>(read_number(line, i));
  r_.navigator.open_indexed(docid_for(volume, offset));
}

void Viewer::follow_selected() {
  if (select_pos_ == 0) {
    r_.screen.show_message("No selection.");
    return;
  }
  const std::string line = line_text(select_pos_);
  const std::size_t from = select_offset_ < 0 ? line.size() : std::min<std::size_t>(select_offset_, line.size());
  r_.document.golink(copy_label(std::string_view(line).substr(from)));
}

void Viewer::typed_key(KeyCode key) {
  // The echo at the start of the cleared message line goes through
  // show_message, so that the next key clears it again like any message.
  const char echo[2] = {static_cast<char>(key), '\0'};
  r_.screen.show_message(echo);
  const bool digit = key >= '0' && key <= '9';
  const int m = mode();
  if (m == MODE_INDEX || m == MODE_LIST) {
    if (digit)
      r_.service.invalid_key();
    else if (m == MODE_INDEX)
      index_jump(upper(static_cast<char>(key)));
    return;
  }
  r_.document.key_link(is_letter(key) ? static_cast<KeyCode>(upper(static_cast<char>(key))) : key);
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
  if (!r_.video.debug_mode()) {
    r_.service.invalid_key();
    return;
  }
  show_control_ = !show_control_;
  r_.screen.show_message(show_control_ ? "show-control is on." : "show-control is off.");
}

}  // namespace lumo
