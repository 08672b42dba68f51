// Nearest code-page-437 forms for text from outside: manual pages, Info
// manuals, Markdown and authors' sources carry typographic punctuation and
// letters that the PC text screen lacks. `fold_to_cp437` keeps every
// character the code page has, and replaces the others by their nearest form
// (an en dash by "-", a curly quote by a straight one, "é" stays, "ł" becomes
// "l"), so that the result always passes `utf8_to_cp437`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hdx {

struct FoldCounts {
  std::size_t mapped = 0;     // characters replaced by a nearest form
  std::size_t unmapped = 0;   // characters with no such form, shown as "?"
  std::size_t malformed = 0;  // bytes that are not UTF-8, shown as "?"
};

// Returns UTF-8 that holds only characters of code page 437; adds to `counts`.
std::string fold_to_cp437(std::string_view utf8, FoldCounts& counts);

// The nearest form of one character, as UTF-8 made of code-page characters,
// or an empty view when the character has none (or the code page has it).
std::string_view nearest_cp437_form(char32_t c);

// True when code page 437 holds `c` (ASCII included).
bool cp437_has(char32_t c);

// "U+2010 HYPHEN" for the characters of the mapping table, "U+2603" for
// others: how an error message names a character.
std::string describe_character(char32_t c);

// Decodes one UTF-8 character at s[i] and advances i; -1 when malformed
// (i then stands after the offending byte).
long decode_utf8_at(std::string_view s, std::size_t& i);

}  // namespace hdx
