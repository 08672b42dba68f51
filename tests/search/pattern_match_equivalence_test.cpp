// The search core that skips ahead to candidate bytes finds exactly what the
// plain byte-by-byte comparison finds: the same column in document lines,
// the same yes or no in index lines. The plain comparison is kept here as the
// reference, on random lines and patterns drawn to hit often.
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/search/byte_scan.h"
#include "reader/search/pattern_match.h"
#include "reader/service/text_helpers.h"

namespace lumo {
namespace {

int reference_line_has_pattern(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  if (folded_pattern.empty()) return -1;
  std::size_t end = 0;
  while (end < line.size() && line[end] != '\r') ++end;
  const auto first = static_cast<std::uint8_t>(folded_pattern[0]);
  for (std::size_t start = 0; start < end; ++start) {
    if ((line[start] | 0x20) != first) continue;
    std::size_t i = 0;
    while (i < folded_pattern.size() && start + i < end &&
           fold_char(line[start + i]) == static_cast<std::uint8_t>(folded_pattern[i]))
      ++i;
    if (i == folded_pattern.size()) return 0;
  }
  return -1;
}

int reference_match_column(std::string_view folded_pattern, std::span<const std::uint8_t> line) {
  std::array<char, 128> copy{};
  std::size_t n = 0;
  while (n < line.size() && n < copy.size() - 1) {
    const std::uint8_t b = line[n];
    if (!((b >= 0x20 && b <= 0x7F) || b == 0x1E)) break;
    copy[n++] = static_cast<char>(fold_char(b));
  }
  const std::string_view text(copy.data(), n);
  for (std::size_t col = 0; col < n; ++col)
    if (prefix_match(text.substr(col), folded_pattern)) return static_cast<int>(col);
  return -1;
}

// Bytes that make hits and near misses likely: a few letters in both cases,
// their accented forms, the record mark, blanks, CR, control and upper bytes.
constexpr std::string_view kAlphabet =
    "abcABC  e\x82\x83\x84\x85\x8E\x90\x1E\x1E\r\x01\x7F\xB3\xC4\xFF\x91\x92.>^~0";

class Lines {
 public:
  explicit Lines(unsigned seed) : rng_(seed) {}
  std::vector<std::uint8_t> line() {
    // Lengths around the 127 searched columns and the 16-byte lanes.
    const std::size_t length = pick(300);
    std::vector<std::uint8_t> out(length);
    const bool plain = pick(3) == 0;  // mostly text bytes, so runs reach the limit
    for (auto& b : out) b = plain && pick(40) != 0 ? static_cast<std::uint8_t>('a' + pick(3)) : any_byte();
    return out;
  }
  // A pattern as typed: often a piece of the line itself, else random bytes.
  std::string pattern(const std::vector<std::uint8_t>& line) {
    const std::size_t length = 1 + pick(5);
    std::string out;
    if (!line.empty() && pick(2) == 0) {
      const std::size_t at = pick(line.size());
      for (std::size_t i = at; i < line.size() && out.size() < length; ++i) out += static_cast<char>(line[i]);
    } else {
      for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(any_byte());
    }
    return out;
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  std::uint8_t any_byte() {
    if (pick(10) == 0) return static_cast<std::uint8_t>(pick(256));
    return static_cast<std::uint8_t>(kAlphabet[pick(kAlphabet.size())]);
  }
  std::mt19937 rng_;
};

TEST(PatternMatchEquivalence, SameColumnsAndHitsAsThePlainComparison) {
  Lines lines(20261224);
  for (int round = 0; round < 200000; ++round) {
    const std::vector<std::uint8_t> line = lines.line();
    const std::string folded = fold_pattern(lines.pattern(line));
    const std::span<const std::uint8_t> bytes(line);
    ASSERT_EQ(match_column(folded, bytes), reference_match_column(folded, bytes))
        << "round " << round << " pattern length " << folded.size() << " line length " << line.size();
    ASSERT_EQ(line_has_pattern(folded, bytes), reference_line_has_pattern(folded, bytes))
        << "round " << round << " pattern length " << folded.size() << " line length " << line.size();
  }
}

TEST(ByteScan, AgreesWithAByteLoopAtEveryOffsetAndLength) {
  std::vector<std::uint8_t> bytes(64);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x20 + (i * 7) % 0x60);
  for (const std::uint8_t stop : {std::uint8_t{0x1F}, std::uint8_t{0x80}, std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::vector<std::uint8_t> v = bytes;
      v[at] = 0x1E;  // the record mark belongs to the run
      if (at + 1 < v.size()) v[at + 1] = stop;
      for (std::size_t size = 0; size <= v.size(); ++size) {
        std::size_t run = 0;
        while (run < size && ((v[run] >= 0x20 && v[run] <= 0x7F) || v[run] == 0x1E)) ++run;
        ASSERT_EQ(text_run_length(v.data(), size), run) << "at " << at << " size " << size;
        std::size_t masked = 0;
        while (masked < size && (v[masked] | 0x20) != (stop | 0x20)) ++masked;
        ASSERT_EQ(find_masked(v.data(), size, 0x20, static_cast<std::uint8_t>(stop | 0x20)), masked);
        std::size_t exact = 0;
        while (exact < size && v[exact] != stop) ++exact;
        ASSERT_EQ(find_byte(v.data(), size, stop), exact);
      }
    }
  }
}

}  // namespace
}  // namespace lumo
