// The word splitter of text_walker.h, inline because it runs on every
// character of a library.
#pragma once

#include <array>

#include "fulltext/fold_table.h"

namespace fulltext {

namespace detail {

inline bool is_label_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length of a link mark at `at` ("<A>" 3, "<12>" 4), 0 when there is none.
inline std::size_t link_mark_at(std::string_view s, std::size_t at) {
  if (s[at] != '<' || at + 2 >= s.size() || !is_label_char(static_cast<unsigned char>(s[at + 1]))) return 0;
  if (s[at + 2] == '>') return 3;
  if (at + 3 < s.size() && is_label_char(static_cast<unsigned char>(s[at + 2])) && s[at + 3] == '>') return 4;
  return 0;
}

}  // namespace detail

template <class F>
void for_each_word_at(std::string_view shown, TextKind kind, F&& f) {
  std::array<char, kMaxWord> word{};
  std::size_t n = 0, first = 0;
  bool in_word = false;
  const bool marks = kind == TextKind::Document;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (const std::uint8_t folded = word_char(c)) {
      if (n < word.size()) word[n++] = static_cast<char>(folded);
      if (!in_word) first = i;
      in_word = true;
      continue;
    }
    if (in_word) {
      f(std::string_view(word.data(), n), first, i);
      n = 0;
      in_word = false;
    }
    if (marks && c == '<')
      if (const std::size_t m = detail::link_mark_at(shown, i)) i += m - 1;
  }
  if (in_word) f(std::string_view(word.data(), n), first, shown.size());
}

template <class F>
void for_each_word(std::string_view shown, TextKind kind, F&& f) {
  for_each_word_at(shown, kind, [&f](std::string_view w, std::size_t, std::size_t) { f(w); });
}

}  // namespace fulltext
