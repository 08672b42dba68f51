// How searches compare text: a fold table that maps letters to small plain
// letters (most accented letters to their plain letter, line-drawing and
// other upper characters to 0), and the two line tests built on it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumo {

// The most bytes of a document line that a search looks at.
inline constexpr std::size_t kMaxSearchedColumns = 127;

// The character a search compares for each code.
const std::array<std::uint8_t, 256>& fold_table();
inline std::uint8_t fold_char(std::uint8_t c) { return fold_table()[c]; }

// The pattern with each character folded; it ends at its first character
// that folds to 0.
std::string fold_pattern(std::string_view pattern);

// The character of the folded pattern least likely to be met in text (by
// the letter frequencies of English; blanks the most likely, other marks in
// between); 0 for an empty pattern. A line holding the pattern holds it too.
std::uint8_t rarest_char(std::string_view folded_pattern);

// Whether an index line (the bytes before its CR) holds the folded pattern: a
// hit may start only at a byte b with b | 0x20 equal to the pattern's first
// character, so a hit never begins at an accented letter. 0 when it holds
// the pattern, -1 when not.
int line_has_pattern(std::string_view folded_pattern, std::span<const std::uint8_t> line);

// The column of the first hit in a line of a document, -1 when none. Only
// the line's first run of bytes 0x20-0x7F or 0x1E is searched, at most 127
// characters of it.
int match_column(std::string_view folded_pattern, std::span<const std::uint8_t> line);

}  // namespace lumo
