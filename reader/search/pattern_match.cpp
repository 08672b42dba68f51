#include "reader/search/pattern_match.h"

#include <algorithm>

#include "fulltext/fold_table.h"
#include "reader/search/byte_scan.h"

namespace lumo {

// The table lives with the library search, which folds its words the same way.
const std::array<std::uint8_t, 256>& fold_table() { return fulltext::fold_table(); }

std::string fold_pattern(std::string_view pattern) {
  std::string folded;
  for (char c : pattern) {
    const std::uint8_t f = fold_char(static_cast<std::uint8_t>(c));
    if (f == 0) break;
    folded += static_cast<char>(f);
  }
  return folded;
}

namespace {

// How often a folded character is met, as a rank: higher is more frequent.
int frequency_rank(std::uint8_t c) {
  constexpr std::string_view kLettersRarestFirst = "qzjxkvbpygfwmucldrhsnioate";
  if (c == ' ') return 100;
  if (const auto at = kLettersRarestFirst.find(static_cast<char>(c)); at != std::string_view::npos)
    return static_cast<int>(at);
  return 8;  // digits and marks: about as rare as p or y
}

}  // namespace

std::uint8_t rarest_char(std::string_view folded_pattern) {
  std::uint8_t rarest = 0;
  for (const char ch : folded_pattern) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (rarest == 0 || frequency_rank(c) < frequency_rank(rarest)) rarest = c;
  }
  return rarest;
}

namespace {

// Whether the bytes from `at` fold to the pattern, from its character `from` on.
bool folds_to(std::string_view folded_pattern, const std::uint8_t* at, std::size_t from) {
  for (std::size_t i = from; i < folded_pattern.size(); ++i)
    if (fold_char(at[i]) != static_cast<std::uint8_t>(folded_pattern[i])) return false;
  return true;
}

}  // namespace

int line_has_pattern(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  if (folded_pattern.empty()) return -1;  // no byte b has b | 0x20 == 0
  const std::size_t m = folded_pattern.size();
  if (m > line.size()) return -1;
  // A hit starts at a byte b with b | 0x20 equal to the first character (and
  // folding to it), and the whole pattern lies before the first CR. Most
  // lines hold no such start, so the CR is looked for only behind one.
  const auto first = static_cast<std::uint8_t>(folded_pattern[0]);
  const std::size_t last_start = line.size() - m;
  for (std::size_t start = 0; start <= last_start; ++start) {
    start += find_masked(line.data() + start, last_start + 1 - start, 0x20, first);
    if (start > last_start) break;
    if (!folds_to(folded_pattern, line.data() + start, 0)) continue;
    // Every later start lies further behind a CR before this one's end.
    return find_byte(line.data(), start + m, '\r') == start + m ? 0 : -1;
  }
  return -1;
}

int match_column(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  // The run searched: at most 127 bytes of 0x20-0x7F or 0x1E, whose folded
  // forms are themselves but for A-Z, which become a-z.
  const std::size_t n = text_run_length(line.data(), std::min<std::size_t>(line.size(), kMaxSearchedColumns));
  if (folded_pattern.empty()) return n > 0 ? 0 : -1;
  const std::size_t m = folded_pattern.size();
  if (m > n) return -1;
  // Only a letter is found in either case; any other byte folds to itself.
  const auto first = static_cast<std::uint8_t>(folded_pattern[0]);
  const std::uint8_t mask = first >= 'a' && first <= 'z' ? 0x20 : 0x00;
  const std::size_t last_col = n - m;
  for (std::size_t col = 0; col <= last_col; ++col) {
    col += find_masked(line.data() + col, last_col + 1 - col, mask, first);
    if (col > last_col) break;
    if (folds_to(folded_pattern, line.data() + col, 1)) return static_cast<int>(col);
  }
  return -1;
}

}  // namespace lumo
