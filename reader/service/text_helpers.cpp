/*
 * Compares, copies, trims, reverses and hashes byte strings in independent loops that allocate
 * nothing and keep no state between calls.
 */
#include "reader/service/text_helpers.h"

#include "platform/ascii.h"

namespace lumo {

bool prefix_match(std::string_view text, std::string_view prefix) {
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The prefix's NUL is tested first, so a text ending at the same place still matches.
    if (prefix[i] == '\0') return true;
    if (i >= text.size() || text[i] == '\0') return false;
    if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

std::size_t copy_until(std::string_view source, std::span<char> dest, std::string_view stops) {
  if (dest.empty()) return 0;
  std::size_t i = 0;
  // The i + 1 test keeps one byte for the NUL: a dest of 40 takes at most 39 characters.
  while (i < source.size() && i + 1 < dest.size() && source[i] != '\0' &&
         stops.find(source[i]) == std::string_view::npos) {
    dest[i] = source[i];
    ++i;
  }
  dest[i] = '\0';
  return i;
}

std::size_t skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

void reverse_bytes(std::uint8_t* start, std::size_t count) {
  if (count < 2) return;
  std::uint8_t* low = start;
  std::uint8_t* high = start + count - 1;
  // With an odd count the middle byte stays put: 5 bytes take two swaps.
  while (low < high) {
    const std::uint8_t t = *low;
    *low++ = *high;
    *high-- = t;
  }
}

void reverse_span(std::uint8_t* first, std::uint8_t* last) {
  if (last > first) reverse_bytes(first, static_cast<std::size_t>(last - first) + 1);
}

// h starts as the length; each character, taken as a signed byte widened to
// 16 bits with bit 5 set (folding A-Z), is mixed in by h = h * 15073 + c,
// masked to 15 bits; a last multiplication ends it.
std::uint16_t name_hash(std::string_view name) {
  std::uint16_t h = static_cast<std::uint16_t>(name.size());
  for (char ch : name) {
    // A byte from 0x80 up widens with its high bits set: 0x80 becomes 0xFF80, then 0xFFA0 below.
    const auto widened = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(ch)));
    const auto c = static_cast<std::uint16_t>(widened | 0x20);
    h = static_cast<std::uint16_t>((h * 15073u + c) & 0x7FFF);
  }
  // Both "A" and "a" reach here with 1 * 15073 + 97 = 15170 and return 2306.
  return static_cast<std::uint16_t>((h * 15073u) & 0x7FFF);
}

// Blanks go only after the line ends: "a \r\n" becomes "a", but "a\n " keeps its line feed.
std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

}  // namespace lumo
