#include "reader/search/pattern_match.h"

#include "platform/ascii.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

std::array<std::uint8_t, 256> make_fold_table() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x80; ++c) t[c] = static_cast<std::uint8_t>(ascii_lower(static_cast<char>(c)));
  for (int c = 0x80; c < 0xB0; ++c) t[c] = static_cast<std::uint8_t>(c);  // 0x91, 0x92, 0x9B-0x9F, 0xA6-0xAF
  for (int c = 0xB0; c <= 0xFF; ++c) t[c] = 0;
  const auto set = [&t](std::initializer_list<int> codes, char to) {
    for (int c : codes) t[c] = static_cast<std::uint8_t>(to);
  };
  set({0x80, 0x87}, 'c');
  set({0x81, 0x96, 0x97, 0x9A, 0xA3}, 'u');
  set({0x82, 0x88, 0x89, 0x8A, 0x90}, 'e');
  set({0x83, 0x84, 0x85, 0x86, 0x8E, 0x8F, 0xA0}, 'a');
  set({0x8B, 0x8C, 0x8D, 0xA1}, 'i');
  set({0x93, 0x94, 0x95, 0x99, 0xA2}, 'o');
  set({0x98}, 'y');
  set({0xA4, 0xA5}, 'n');
  return t;
}

}  // namespace

const std::array<std::uint8_t, 256>& fold_table() {
  static const std::array<std::uint8_t, 256> table = make_fold_table();
  return table;
}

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
