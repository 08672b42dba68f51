/*
 * Turns a label or typed keys into an entry of the document's link table and acts on its six-byte
 * target. A target is tried as a function first and only then read as a document id, which the
 * navigator opens. Targets are copied out before anything runs, because opening a document
 * replaces the table they come from.
 */
#include "reader/commands/link_follower.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "reader/commands/navigator.h"
#include "reader/commands/viewer.h"

namespace lumo {

namespace {

constexpr std::string_view kCantGet = "Can't get document.";

}  // namespace

bool LinkFollower::run_function(const std::uint8_t* target) {
  const std::optional<int> n = function_number(target);
  // No number means the target is a document, and the caller goes on to open it.
  if (!n) return false;
  switch (*n) {
    case 1:
      navigator_.exit_prompt();
      break;
    case 2:
      navigator_.previous_document();
      break;
    default:
      service_.internal_error("document", 516, "Bad function number");
  }
  return true;
}

void LinkFollower::golink(std::string_view label) {
  if (!document_.has_links()) service_.internal_error("document", 529, "golink: internal error 1");
  const LinkHandle h = document_.find_link(label);
  if (h == 0) service_.internal_error("document", 533, "golink: internal error 2");
  // The target is copied: opening another document replaces the link table.
  std::array<std::uint8_t, 6> target{};
  std::copy_n(document_.current().links.target(h), target.size(), target.begin());
  if (run_function(target.data())) return;
  DocId d;
  docid_make(d, target.data());
  if (!navigator_.open_named(d)) screen_.show_message(kCantGet);
}

void LinkFollower::follow(LinkHandle h, std::string_view typed) {
  std::array<std::uint8_t, 6> target{};
  std::copy_n(document_.current().links.target(h), target.size(), target.begin());
  if (run_function(target.data())) return;
  DocId d;
  docid_make(d, target.data());
  // Selected before the opening, since open_document saves the view first: coming back then shows
  // this link selected.
  viewer_.select_typed_link(typed);
  if (!navigator_.open_named(d)) screen_.show_message(kCantGet);
}

// For a label "A1", "a" finds the entry, whose label is longer than one character, so another key
// is read; "1" then makes "A1" and follows it.
void LinkFollower::key_link(std::uint16_t key) {
  if (!document_.has_links()) {
    screen_.invalid_selection();
    return;
  }
  std::array<char, 3> typed{};  // at most two characters and the NUL
  std::size_t count = 0;
  for (;;) {
    const char c = static_cast<char>(key & 0xFF);
    typed[count++] = ascii_upper(c);
    const std::string_view text(typed.data(), count);
    const LinkHandle h = document_.find_link(text);
    if (h == 0) break;
    // Stopping at two characters also keeps count within the array.
    if (document_.link_label(h).size() == 1 || count == 2) {
      follow(h, text);
      return;
    }
    // The one character typed begins a two-character label: one more key,
    // with the keys typed ahead dropped.
    key = keyboard_.get_key();
    keyboard_.drop_type_ahead();
    video_.put_char(static_cast<std::uint8_t>(key & 0xFF));
  }
  // Reached when no label begins with what was typed; without a legend there are no labels to
  // list.
  if (document_.current().legend.empty()) {
    screen_.invalid_selection();
    return;
  }
  service_.beep();
  screen_.show_message("Valid links are: ");
  video_.put_text(document_.current().legend.view());
}

}  // namespace lumo
