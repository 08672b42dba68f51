// The fold table: the character every search compares for each code page
// 437 code. Letters become small plain letters (most accented letters their
// plain letter), the line-drawing and other upper characters become 0. F7
// folds its pattern and the text with it, and the library search folds its
// words with it, so both find the same spellings.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace fulltext {

namespace detail {

constexpr std::array<std::uint8_t, 256> make_fold_table() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0xB0; ++c) t[c] = static_cast<std::uint8_t>(c);  // 0xB0-0xFF stay 0
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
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
  return t;  // 0x91, 0x92, 0x9B-0x9F and 0xA6-0xAF stay themselves
}

inline constexpr std::array<std::uint8_t, 256> kFoldTable = make_fold_table();

}  // namespace detail

inline const std::array<std::uint8_t, 256>& fold_table() { return detail::kFoldTable; }
inline std::uint8_t fold_char(std::uint8_t c) { return detail::kFoldTable[c]; }

// Whether a folded character belongs to a word of the library search:
// letters, digits, and the two letters the table keeps (0x91 ae, 0x92 AE).
constexpr bool is_word_char(std::uint8_t folded) {
  return (folded >= 'a' && folded <= 'z') || (folded >= '0' && folded <= '9') || folded == 0x91 || folded == 0x92;
}

namespace detail {

constexpr std::array<std::uint8_t, 256> make_word_table() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = is_word_char(kFoldTable[c]) ? kFoldTable[c] : 0;
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kWordTable = make_word_table();

}  // namespace detail

// The folded character when it belongs to a word, else 0.
inline std::uint8_t word_char(std::uint8_t c) { return detail::kWordTable[c]; }

}  // namespace fulltext
