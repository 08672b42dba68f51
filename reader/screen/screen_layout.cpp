#include "reader/screen/screen_layout.h"

#include <algorithm>

#include "reader/reader.h"

namespace lumo {

void Screen::show_message(std::string_view text) {
  auto& video = r_.pc.video();
  for (int col = 0; col < kScreenCols; ++col) {
    video[24 * kRowBytes + col * 2] = col < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[col]) : ' ';
    video[24 * kRowBytes + col * 2 + 1] = static_cast<std::uint8_t>(r_.colours.colors().bottom_line);
  }
  r_.pc.set_cursor(24, static_cast<int>(std::min<std::size_t>(text.size(), 79)));
}

void Screen::win_clear() {}

}  // namespace lumo
