// Small text and byte helpers shared by every module of the reader, and the
// name hash that the name directories of library volumes are built on.
// Texts are byte strings in code page 437; a NUL or the end of the view ends them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumo {

// 1 when `text` begins with `prefix`, folding only A-Z to a-z; an empty prefix matches.
bool prefix_match(std::string_view text, std::string_view prefix);

// Copies from `source` into `dest` until the source ends, a character of
// `stops` comes, or dest.size() - 1 characters are copied; always ends dest
// with a NUL (when dest is not empty). Returns the index in `source` where
// copying stopped (a stop character found is not consumed).
std::size_t copy_until(std::string_view source, std::span<char> dest, std::string_view stops);

// The text before its first NUL (all of it when there is none).
inline std::string_view up_to_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The index of the first character that is not a space (only 32 counts).
std::size_t skip_blanks(std::string_view text);

// Reverses the order of count bytes in place; a count below 2 changes nothing.
void reverse_bytes(std::uint8_t* start, std::size_t count);
// reverse_bytes over first..last inclusive.
void reverse_span(std::uint8_t* first, std::uint8_t* last);

// The hash of a document name, 0..32767, exactly as the volumes store it.
std::uint16_t name_hash(std::string_view name);

// Cuts line feeds and carriage returns, then blanks, off the end of a line
// read into `line`; never goes before its first character.
std::string_view trim_line_end(std::string_view line);

}  // namespace lumo
