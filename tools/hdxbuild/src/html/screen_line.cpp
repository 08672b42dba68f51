/*
 * Works the bytes of one line into cells in a single pass. The constructor tracks the highlight
 * state, and put writes at column_, which falls behind the end of cells_ only after a 0x08.
 */
#include "html/screen_line.h"

#include <algorithm>

namespace hdx::html {
namespace {

bool ends_text(uint8_t c, bool bar_ends) {
  return c == 0x00 || c == 0x0A || c == 0x0D || c == 0x14 || c == 0x1F || (bar_ends && c == '|');
}

}  // namespace

ScreenLine::ScreenLine(std::string_view bytes, bool bar_ends) {
  bool highlight = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (ends_text(c, bar_ends)) break;
    switch (c) {
      case 0x08:  // steps back and blanks that cell; the cursor stays on it
        if (column_ > 0) cells_[--column_] = {' ', highlight};
        break;
      case 0x1E:
      case 0xFA:
        put(' ', highlight);
        break;
      case '\\':
        // Taking the next byte here bypasses ends_text, so an escaped "|" or NUL is shown and the
        // line goes on. A backslash as the last byte shows nothing.
        if (i + 1 < bytes.size()) put(static_cast<uint8_t>(bytes[++i]), highlight);
        break;
      case '[':
        highlight = true;
        put(' ', true);
        break;
      case ']':
        put(' ', true);
        highlight = false;
        break;
      default:
        put(c, highlight);
    }
  }
}

void ScreenLine::put(uint8_t code, bool highlight) {
  // After "menu" and 0x08, column_ is 3 with 4 cells, so a following U replaces the blank instead
  // of lengthening the line.
  if (column_ < cells_.size())
    cells_[column_] = {code, highlight};
  else
    cells_.push_back({code, highlight});
  ++column_;
}

std::string ScreenLine::text() const {
  std::string s;
  for (const Cell& c : cells_) s.push_back(char(c.code));
  return s;
}

void ScreenLine::trim_left() {
  const auto first = std::find_if(cells_.begin(), cells_.end(), [](const Cell& c) { return c.code != ' '; });
  cells_.erase(cells_.begin(), first);
  column_ = cells_.size();
}

// Stops at a highlighted blank, such as the one "]" leaves, because its background shows on the
// screen.
void ScreenLine::trim_right() {
  while (!cells_.empty() && cells_.back().code == ' ' && !cells_.back().highlight) cells_.pop_back();
  column_ = cells_.size();
}

}  // namespace hdx::html
