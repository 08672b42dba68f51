/*
 * Turns mouse reports into key presses, so that the mouse has no commands of its own. A wheel
 * notch or a right click becomes keys at once. A left click is first traced from its screen cell
 * to a message line hint, a document line or a link mark; the viewer's selection is moved there,
 * and then Enter is pressed to act on it. A click that meets nothing returns before any key is
 * pressed, which leaves the message line as it was.
 */
#include "reader/control/mouse_commands.h"

#include <array>
#include <cstdlib>
#include <string>

#include "platform/key_codes.h"
#include "reader/service/text_helpers.h"
#include "reader/text/current_doc.h"

namespace lumo {

namespace {

// The words of the message line's hint and the keys they name.
struct Hint {
  std::string_view text;
  KeyCode key;
};
constexpr std::array<Hint, 2> kHints = {{{"F6 to go back", key::F6}, {"F1-HELP", key::F1}}};

}  // namespace

void MouseCommands::act(const MouseEvent& event) {
  // Only the press counts; acting on the release as well would run each click twice.
  if (event.released) return;
  switch (event.button) {
    case MouseButton::kWheelUp:
    case MouseButton::kWheelDown:
      // Each step is a full key press, so a binding of Up or Down is honoured three times per
      // notch.
      for (int i = 0; i < kWheelLines; ++i) press_(event.button == MouseButton::kWheelUp ? key::Up : key::Down);
      return;
    case MouseButton::kRight:
      press_(key::F6);
      return;
    case MouseButton::kLeft:
      left_click(event.row, event.col);
      return;
    case MouseButton::kMiddle:
      return;
  }
}

void MouseCommands::left_click(int row, int col) {
  // The cell is used below to index video memory, so one outside the screen is dropped here.
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  if (row == kMessageRow) {
    if (const auto key = hint_at(col)) press_(*key);
    return;
  }
  const TextPos p = line_at_row(row);
  if (p == 0) return;
  const int mode = document_.mode();
  if (mode == MODE_MENU) {
    const auto offset = mark_at(p, col);
    if (!offset) return;
    viewer_.select_clicked(p, *offset);
  } else if (mode == MODE_INDEX || mode == MODE_LIST) {
    if (!viewer_.is_selectable(p)) return;
    viewer_.select_clicked(p, 0);
  } else {
    return;
  }
  // The selection must be set before this, since Enter acts on what is selected.
  press_(key::Enter);
}

// Only where the hint itself is shown: a message over it is no hint.
std::optional<KeyCode> MouseCommands::hint_at(int col) const {
  for (const Hint& hint : kHints) {
    // Each hint's text has to occur in kMessageHint, because the result of find is used unchecked.
    const int first = kMessageHintCol + static_cast<int>(kMessageHint.find(hint.text));
    const int end = first + static_cast<int>(hint.text.size());
    if (col < first || col >= end) continue;
    for (int c = first; c < end; ++c) {
      // A cell takes two bytes with its character first, so column 5 is at byte 10 of its row.
      const auto shown = pc_.video()[static_cast<std::size_t>(kMessageRow * kRowBytes + c * 2)];
      if (shown != static_cast<std::uint8_t>(hint.text[static_cast<std::size_t>(c - first)])) return std::nullopt;
    }
    return hint.key;
  }
  return std::nullopt;
}

TextPos MouseCommands::line_at_row(int row) {
  const Window& w = screen_.window();
  if (row < w.top || row > w.bottom) return 0;
  const TextPos last = screen_.win_last_shown();
  TextPos p = screen_.win_first_shown();
  // Walks one document line per row from the top of the window. Stopping at the last line shown
  // gives 0 for blank rows below a short document.
  for (int r = w.top; p != 0; ++r) {
    if (r == row) return p;
    if (p == last) return 0;
    p = document_.next_line(p);
  }
  return 0;
}

std::optional<int> MouseCommands::mark_at(TextPos p, int col) {
  const std::span<const std::uint8_t> bytes = document_.line_at(p);
  const std::string line(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::optional<int> best;
  int best_distance = 0;
  for (std::size_t i = 0; i < line.size() && line[i] != '\n'; ++i) {
    if (line[i] != '<') continue;
    // A mark is "<" label ">" with a label of the link table.
    const std::string label = copy_label(std::string_view(line).substr(i + 1));
    // In "ab<x>" the "<" is at 2, the label starts at 3 and close is 4, where the ">" must be.
    const std::size_t close = i + 1 + label.size();
    if (label.empty() || close >= line.size() || line[close] != '>' || !is_link_label(label)) continue;
    const int offset = static_cast<int>(i) + 1;
    const MarkSpan span = marks_.span(p, offset);
    if (col < span.first || col > span.last) continue;
    const int distance = std::abs(col - static_cast<int>(i));
    // Distance is taken from the "<"; on a tie the earlier mark stays.
    if (!best || distance < best_distance) {
      best = offset;
      best_distance = distance;
    }
  }
  return best;
}

bool MouseCommands::is_link_label(std::string_view label) const {
  // Handle 0 both starts the walk and ends it.
  for (LinkHandle h = document_.next_link(0); h != 0; h = document_.next_link(h))
    if (prefix_match(document_.link_label(h), label)) return true;
  return false;
}

}  // namespace lumo
