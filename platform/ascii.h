// Letter case in the ASCII range only: names and keywords of library files
// fold A-Z and a-z whatever the locale, and never touch code page 437
// letters above 0x7F.
#pragma once

namespace lumo {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace lumo
