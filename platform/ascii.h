// Letters, digits and letter case in the ASCII range only: names and keywords of library files
// fold A-Z and a-z whatever the locale, and never touch code page 437
// letters above 0x7F.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumo {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool ascii_is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool ascii_is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_is_alnum(int c) { return ascii_is_letter(c) || ascii_is_digit(c); }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the texts are the same but for the letter case of A-Z.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace lumo
