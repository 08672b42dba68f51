#include "reader/search/line_matcher.h"

#include <re2/re2.h>

#include "reader/search/pattern_match.h"

namespace lumo {

namespace {

bool ends_shown_text(std::uint8_t b) { return b == 0x00 || b == '\r' || b == '\n' || b == 0x14 || b == 0x1F; }

// A byte as the search compares it: folded where the fold table keeps a
// character, the start-of-entry mark as the blank it shows, and the
// characters the table drops (line drawing) as themselves, so that a
// regular expression's "." still steps over them.
std::uint8_t compared(std::uint8_t b) {
  if (b == 0x1E) return ' ';
  const std::uint8_t f = fold_char(b);
  return f != 0 ? f : b;
}

}  // namespace

const std::array<std::uint8_t, 256>& LineMatcher::compared_table() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = compared(static_cast<std::uint8_t>(b));
    return t;
  }();
  return table;
}

LineMatcher::LineMatcher() = default;
LineMatcher::~LineMatcher() = default;
LineMatcher::LineMatcher(LineMatcher&&) noexcept = default;
LineMatcher& LineMatcher::operator=(LineMatcher&&) noexcept = default;

bool LineMatcher::set(std::string_view pattern, bool regex) {
  literal_.clear();
  regex_.reset();
  error_.clear();
  if (!regex) {
    literal_ = fold_pattern(pattern);
    return true;
  }
  if (pattern.empty()) return true;
  // Letters of the expression fold as the text does; RE2's case folding
  // covers capitals in classes and escapes ("[A-Z]", "\W" stay as typed).
  std::string folded;
  folded.reserve(pattern.size());
  for (char c : pattern) {
    const auto b = static_cast<std::uint8_t>(c);
    folded += static_cast<char>(b >= 0x80 ? compared(b) : b);
  }
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  auto compiled = std::make_unique<RE2>(folded, options);
  if (!compiled->ok()) {
    error_ = compiled->error();
    return false;
  }
  regex_ = std::move(compiled);
  return true;
}

bool LineMatcher::empty() const { return regex_ == nullptr && literal_.empty(); }

void LineMatcher::find(std::span<const std::uint8_t> line, std::vector<LineMatch>& out) const {
  if (empty()) return;
  folded_line_.clear();
  for (std::size_t i = 0; i < line.size() && i < kMaxLine && !ends_shown_text(line[i]); ++i)
    folded_line_ += static_cast<char>(compared(line[i]));
  const std::string_view text = folded_line_;

  if (!regex_) {
    for (std::size_t at = text.find(literal_); at != std::string_view::npos;
         at = text.find(literal_, at + literal_.size()))
      out.push_back({static_cast<int>(at), static_cast<int>(literal_.size())});
    return;
  }
  std::size_t pos = 0;
  const re2::StringPiece piece(text.data(), text.size());
  re2::StringPiece hit;
  while (pos <= text.size() && regex_->Match(piece, pos, text.size(), RE2::UNANCHORED, &hit, 1)) {
    const auto at = static_cast<std::size_t>(hit.data() - text.data());
    if (hit.empty()) {  // "a*" matches nothing everywhere: no highlight, step on
      pos = at + 1;
      continue;
    }
    out.push_back({static_cast<int>(at), static_cast<int>(hit.size())});
    pos = at + hit.size();
  }
}

}  // namespace lumo
