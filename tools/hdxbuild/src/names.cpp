/*
 * Compares, hashes and splits document names with no locale involved: comparison folds only A to
 * Z, and volume_passes tests a qualifier cut out by split_name with the same prefix match.
 */
#include "names.h"

namespace hdx {
namespace {
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

// Setting bit 5 makes "A" and "a" hash alike: from length 1, 15073 + 97 gives 15170, and the last
// multiplication, masked to 15 bits, gives 2306.
uint16_t name_hash(std::string_view name) {
  uint16_t h = uint16_t(name.size());
  for (char c : name) {
    // The character as a signed byte widened to 16 bits, bit 5 set.
    const uint16_t v = uint16_t(int16_t(static_cast<signed char>(c)) | 0x20);
    h = uint16_t((h * 15073u + v) & 0x7FFF);
  }
  return uint16_t((h * 15073u) & 0x7FFF);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool prefix_match(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

NameRef split_name(std::string_view text) {
  NameRef r;
  while (!text.empty() && text.front() == '*') text.remove_prefix(1);
  if (!text.empty() && text.front() == '(') {
    const auto close = text.find(')');
    // A ")" past index 64 counts as missing; name and qualifier then stay empty.
    if (close == std::string_view::npos || close > 64) {
      r.bad = true;
      return r;
    }
    r.qualifier = std::string(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
  }
  r.name = std::string(text);
  return r;
}

bool volume_passes(std::string_view volume_file, std::string_view qualifier) {
  if (qualifier.empty()) return true;
  // "!man" refuses man1.ddb and passes other names.
  if (qualifier.front() == '!') return !prefix_match(volume_file, qualifier.substr(1));
  return prefix_match(volume_file, qualifier);
}

}  // namespace hdx
