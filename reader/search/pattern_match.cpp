#include "reader/search/pattern_match.h"

#include "fulltext/fold_table.h"
#include "reader/service/text_helpers.h"

namespace lumo {

// The table lives with the library search, which folds its words the same way.
const std::array<std::uint8_t, 256>& fold_table() { return fulltext::fold_table(); }

std::string fold_pattern(std::string_view pattern) {
  std::string folded;
  for (char c : pattern) {
    const std::uint8_t f = fold_char(static_cast<std::uint8_t>(c));
    if (f == 0) break;
    folded += static_cast<char>(f);
  }
  return folded;
}

int line_has_pattern(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  if (folded_pattern.empty()) return -1;  // no byte b has b | 0x20 == 0
  std::size_t end = 0;
  while (end < line.size() && line[end] != '\r') ++end;
  const auto first = static_cast<std::uint8_t>(folded_pattern[0]);
  for (std::size_t start = 0; start < end; ++start) {
    if ((line[start] | 0x20) != first) continue;
    std::size_t i = 0;
    while (i < folded_pattern.size() && start + i < end &&
           fold_char(line[start + i]) == static_cast<std::uint8_t>(folded_pattern[i]))
      ++i;
    if (i == folded_pattern.size()) return 0;
  }
  return -1;
}

int match_column(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  std::array<char, 128> copy{};
  std::size_t n = 0;
  while (n < line.size() && n < copy.size() - 1) {
    const std::uint8_t b = line[n];
    if (!((b >= 0x20 && b <= 0x7F) || b == 0x1E)) break;
    copy[n++] = static_cast<char>(fold_char(b));
  }
  const std::string_view text(copy.data(), n);
  for (std::size_t col = 0; col < n; ++col)
    if (prefix_match(text.substr(col), folded_pattern)) return static_cast<int>(col);
  return -1;
}

}  // namespace lumo
