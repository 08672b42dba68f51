/*
 * Turns one document line into printer bytes without keeping any state. The caller cuts the line
 * with text_line_of(), gets a margin from its visible_length() through line_margin(), and hands
 * both to layout_line().
 */
#include "reader/print/print_line_layout.h"

#include <algorithm>
#include <cstdint>

#include "reader/print/printer_table.h"

namespace lumo {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::size_t kEscDropped = 3;  // bytes after ESC that go nowhere

char plain_byte(std::uint8_t c, bool translate) {
  if (c == 0xFA) c = ' ';
  if (translate) return static_cast<char>(printer_table[c]);
  return c < 0x20 ? ' ' : static_cast<char>(c);
}

}  // namespace

std::string_view text_line_of(std::string_view line) {
  // The explicit length 4 keeps the NUL in the set. When none is found, `end` is npos and the
  // smaller limits below decide.
  const std::size_t end = line.find_first_of(std::string_view("\x1f\r\n\0", 4));
  return line.substr(0, std::min({end, line.size(), kTextLineMax}));
}

int visible_length(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == 0x14)) --n;
  return static_cast<int>(n);
}

int line_margin(int columns_per_line, int visible, int most) {
  // With 80 columns and a limit of 5, a line of 78 gets 2 blanks, one of 40 gets 5 and one of 90
  // gets 0.
  return std::max(0, std::min(columns_per_line - visible, most));
}

std::string layout_line(std::string_view text, int margin, const PrintParams& params, bool translate) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == 0x14)) text.remove_suffix(1);

  std::string out(params.at_sol.view());
  out.append(static_cast<std::size_t>(std::max(margin, 0)), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (i == 0 && c == 0x1E) c = ' ';
    // Looked up first, so an entry for ESC, a backslash or a bracket replaces its special meaning.
    if (const auto& entry = params.char_codes[c]) {
      out += *entry;
    } else if (c == kEsc) {
      i += std::min(kEscDropped, text.size() - 1 - i);  // never past the line's end
    } else if (c == '\\') {
      // The escaped byte skips both char_codes and the translation.
      if (i + 1 < text.size()) out += text[++i];  // a final backslash escapes nothing
    } else if (c == '[') {
      out += params.start_bold.view();
    } else if (c == ']') {
      out += params.stop_bold.view();
    } else {
      out += plain_byte(c, translate);
    }
  }
  out += params.at_eol.view();
  out += params.new_line.view();
  return out;
}

}  // namespace lumo
