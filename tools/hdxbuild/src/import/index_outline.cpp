/*
 * Turns entries into the lines of an index document, one add call per line in reading order. Each
 * text is converted to markup, trimmed and shortened, and its level is fitted to the line before
 * it; document then joins header, intro and entries without changing the outline.
 */
#include "import/index_outline.h"

#include <algorithm>

#include "import/text_markup.h"

namespace hdx {
namespace {

// The first `n` shown characters of markup, never inside an escape.
std::string first_shown(const std::string& markup, std::size_t n) {
  // A backslash and the character after it count as one shown character.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < markup.size(); ++k) {
    if (markup[i] == '\\' && i + 1 < markup.size()) ++i;
    decode_utf8_at(markup, i);
  }
  return markup.substr(0, i);
}

}  // namespace

void IndexOutline::add(int level, std::string_view utf8, std::optional<std::string> target) {
  std::string text = display_text(utf8, counts_);
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Leaving before previous_ is set keeps a skipped entry from affecting the level of the next
  // one.
  if (text.empty()) return;
  // "->" would be read as the start of the entry's target.
  for (std::size_t at = 0; (at = text.find("->", at)) != std::string::npos; at += 3) text.insert(at + 1, "\\");
  if (shown_width(text) > kMaxText) {
    text = first_shown(text, kMaxText - 3) + "...";
    ++cut_;
  }
  // previous_ starts at -1, so the first entry lands on level 0; after it, a requested level 3
  // becomes 1.
  level = std::clamp(level, 0, std::min(kMaxLevel, previous_ + 1));
  previous_ = level;
  std::string line(std::size_t(level) * 2, ' ');
  line += "- " + text;
  if (target) line += " -> " + *target;
  lines_.push_back(std::move(line));
  ++entries_;
}

Document IndexOutline::document(std::string name, const std::vector<std::string>& header,
                                const std::vector<std::string>& intro) const {
  std::string text;
  for (const auto& h : header) text += h + "\n";
  for (const auto& l : intro) {
    // Intro lines get exactly one leading blank, which keeps them from being read as entries.
    const auto start = l.find_first_not_of(' ');
    text += start == std::string::npos ? "\n" : " " + guard_line_start(l.substr(start)) + "\n";
  }
  if (!header.empty() || !intro.empty()) text += "\n";
  for (const auto& l : lines_) text += l + "\n";
  return Document{.name = std::move(name), .kind = Kind::Index, .text = std::move(text)};
}

}  // namespace hdx
