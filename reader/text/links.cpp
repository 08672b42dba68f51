// Following the links of the current document: by label, by key, by typed
// label, and the two document functions.
//
// Calls into the navigation commands:
//   int Navigator::open_named(const DocId&)   opens with the user's copy; 0
//                                             when it cannot be set up
//   void Navigator::previous_document()       as F6
//   void Navigator::exit_prompt()             as Alt-X
#include <algorithm>
#include <array>

#include "reader/reader.h"
#include "reader/text/document.h"

namespace lumo {

namespace {

constexpr std::string_view kCantGet = "Can't get document.";

}  // namespace

LinkHandle Document::find_link(std::string_view text) const { return has_links() ? doc_.links.find_link(text) : 0; }

LinkHandle Document::next_link(LinkHandle h) const { return has_links() ? doc_.links.next_link(h) : 0; }

LinkHandle Document::prev_link(LinkHandle h) const { return has_links() ? doc_.links.prev_link(h) : 0; }

std::string_view Document::link_label(LinkHandle h) const {
  return has_links() ? doc_.links.link_label(h) : std::string_view{};
}

int Document::is_key_link(std::string_view label) const { return has_links() && find_link(label) != 0 ? 1 : 0; }

int Document::run_function(const std::uint8_t* target) {
  const std::optional<int> n = function_number(target);
  if (!n) return 0;
  switch (*n) {
    case 1: r_.navigator.exit_prompt(); break;
    case 2: r_.navigator.previous_document(); break;
    default: r_.service.internal_error("document", 516, "Bad function number");
  }
  return 1;
}

void Document::golink(std::string_view label) {
  if (!has_links()) r_.service.internal_error("document", 529, "golink: internal error 1");
  const LinkHandle h = find_link(label);
  if (h == 0) r_.service.internal_error("document", 533, "golink: internal error 2");
  // The target is copied: opening another document replaces the link table.
  std::array<std::uint8_t, 6> target{};
  std::copy_n(doc_.links.target(h), target.size(), target.begin());
  if (run_function(target.data()) == 1) return;
  DocId d;
  docid_make(d, target.data());
  if (r_.navigator.open_named(d) == 0) r_.screen.show_message(kCantGet);
}

void Document::follow(LinkHandle h, std::string_view typed) {
  std::array<std::uint8_t, 6> target{};
  std::copy_n(doc_.links.target(h), target.size(), target.begin());
  if (run_function(target.data()) == 1) return;
  DocId d;
  docid_make(d, target.data());
  r_.viewer.select_typed_link(typed);
  if (r_.navigator.open_named(d) == 0) r_.screen.show_message(kCantGet);
}

void Document::key_link(std::uint16_t key) {
  if (!has_links()) {
    r_.service.invalid_selection();
    return;
  }
  std::array<char, 3> typed{};  // at most two characters and the NUL
  std::size_t count = 0;
  for (;;) {
    char c = static_cast<char>(key & 0xFF);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    typed[count++] = c;
    const std::string_view text(typed.data(), count);
    const LinkHandle h = find_link(text);
    if (h == 0) break;
    if (link_label(h).size() == 1 || count == 2) {
      follow(h, text);
      return;
    }
    // The one character typed begins a two-character label: one more key,
    // with the keys typed ahead dropped.
    key = r_.video.get_key();
    while (r_.pc.key_waiting()) r_.pc.read_waiting_byte();
    r_.video.put_char(static_cast<std::uint8_t>(key & 0xFF));
  }
  if (doc_.legend.empty()) {
    r_.service.invalid_selection();
    return;
  }
  r_.service.beep();
  r_.screen.show_message("Valid links are: ");
  r_.video.put_text(doc_.legend.view());
}

}  // namespace lumo
