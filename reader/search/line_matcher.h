// What the incremental search finds in a line: a pattern, either literal or
// a regular expression (RE2, linear in the text whatever is typed), matched
// against the line's shown text folded with the fold table, so that case
// and most accents do not count. Columns are byte offsets of the line, as
// the window's highlights take them.
//
//   LineMatcher m;
//   if (!m.set("ne+dle", /*regex=*/true)) show m.error();
//   m.find(line_bytes, matches);   // appends {column, length} left to right
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace lumo {

struct LineMatch {
  int column = 0;
  int length = 0;
};

class LineMatcher {
 public:
  // The shown part of a line searched at most.
  static constexpr std::size_t kMaxLine = 4096;

  LineMatcher();
  ~LineMatcher();
  LineMatcher(LineMatcher&&) noexcept;
  LineMatcher& operator=(LineMatcher&&) noexcept;

  // A new pattern (code page 437, as typed). False when a regular
  // expression does not compile: error() says why, and nothing matches.
  bool set(std::string_view pattern, bool regex);
  const std::string& error() const { return error_; }
  // Nothing to look for: no pattern, a bad one, or a literal that folds to nothing.
  bool empty() const;

  // The folded literal looked for; empty for a regular expression.
  const std::string& literal() const { return literal_; }
  // What each byte of a line is compared as: its folded form, the
  // start-of-entry mark as a blank, a byte the fold table drops as itself.
  static const std::array<std::uint8_t, 256>& compared_table();

  // The matches in the line's shown text (up to the first byte that ends
  // it: NUL, CR, LF, 0x14 or 0x1F), left to right, never overlapping, none
  // empty.
  void find(std::span<const std::uint8_t> line, std::vector<LineMatch>& out) const;

 private:
  std::string literal_;             // folded
  std::unique_ptr<re2::RE2> regex_;
  std::string error_;
  mutable std::string folded_line_;  // reused between lines
};

}  // namespace lumo
