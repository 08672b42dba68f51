/*
 * Converts text between UTF-8 and code page 437. Bytes below 0x80 mean the same in both and are
 * copied in runs found by ascii_run_end; the upper 128 go through two tables built at compile time
 * from one source, kHigh from byte to character and kReverse from character to byte. Towards the
 * code page, one character without a byte fails the whole conversion; the other way, every byte
 * has a character.
 */
#include "hdx/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/cp437_table.h"

namespace hdx {
namespace {

// Unicode characters of the code page's bytes 0x80 to 0xFF.
constexpr auto kHigh = [] {
  std::array<char32_t, 128> high{};
  for (std::size_t i = 0; i < high.size(); ++i) high[i] = lumo::kCp437Unicode[0x80 + i];
  return high;
}();

// (character, byte) sorted by character, for the way back.
constexpr auto make_reverse() {
  std::array<std::pair<char32_t, uint8_t>, 128> r{};
  for (std::size_t i = 0; i < 128; ++i) r[i] = {kHigh[i], uint8_t(0x80 + i)};
  // Pairs compare by character first, the order that the binary search in utf8_to_cp437 depends
  // on.
  std::sort(r.begin(), r.end());
  return r;
}
constexpr auto kReverse = make_reverse();

// Decodes one UTF-8 character at s[i]; advances i. Returns -1 when malformed.
long decode_utf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0) return ++i, -1;
  long cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past U+10FFFF: C1 81 would give 0x41, below the
  // 0x80 that a two-byte form must reach.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

}  // namespace

std::size_t ascii_run_end(std::string_view s, std::size_t from) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = from;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    // One of these eight bytes is not ASCII; the byte loop below finds which, so the byte order of
    // the word does not matter.
    if (word & kHighBits) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

std::optional<std::string> utf8_to_cp437(std::string_view utf8, int* bad_column) {
  std::string out;
  out.reserve(utf8.size());
  int column = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t ascii_end = ascii_run_end(utf8, i);
    out.append(utf8.substr(i, ascii_end - i));
    column += int(ascii_end - i);
    i = ascii_end;
    if (i == utf8.size()) break;
    // Columns count characters from 1, not bytes: in "éé€" the euro sign is column 3, though it
    // starts at byte offset 4.
    ++column;
    const long cp = decode_utf8(utf8, i);
    if (cp >= 0 && cp < 0x80) {
      out.push_back(char(cp));
      continue;
    }
    // Byte 0 sorts before the real bytes, all 0x80 or more, so the search lands on the character's
    // own pair if there is one.
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), std::pair<char32_t, uint8_t>{char32_t(cp), 0});
    if (cp < 0 || it == kReverse.end() || it->first != char32_t(cp)) {
      if (bad_column) *bad_column = column;
      return std::nullopt;
    }
    out.push_back(char(it->second));
  }
  return out;
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (std::size_t i = 0; i < cp437.size();) {
    // Runs of ASCII, most of a text, are copied whole.
    const std::size_t ascii_end = ascii_run_end(cp437, i);
    out.append(cp437.substr(i, ascii_end - i));
    for (i = ascii_end; i < cp437.size() && static_cast<unsigned char>(cp437[i]) >= 0x80; ++i)
      append_utf8(out, kHigh[static_cast<unsigned char>(cp437[i]) - 0x80]);
  }
  return out;
}

}  // namespace hdx
