/*
 * Turns typed text into folded phrases and those phrases into the forms other code needs. parse
 * splits at blanks and quotes and sends each part through for_each_word, so typed words meet the
 * documents' words in the same folded form. The FTS5 expression and the highlighted cells are both
 * derived from the phrases it stores.
 */
#include "fulltext/query.h"

#include <algorithm>

#include "fulltext/text_walker.h"

namespace fulltext {

namespace {

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for_each_word(text, TextKind::Plain, [&](std::string_view w) { words.emplace_back(w); });
  return words;
}

}  // namespace

Query Query::parse(std::string_view typed) {
  Query q;
  const auto add = [&q](std::string_view part) {
    auto words = words_of(part);
    // A part without words, such as an empty pair of quotes, adds no phrase, since it could match
    // nothing.
    if (!words.empty() && std::find(q.phrases_.begin(), q.phrases_.end(), words) == q.phrases_.end())
      q.phrases_.push_back(std::move(words));
  };
  std::size_t i = 0;
  while (i < typed.size()) {
    if (typed[i] == ' ' || typed[i] == '\t') {
      ++i;
    } else if (typed[i] == '"') {
      const std::size_t close = typed.find('"', i + 1);  // an unclosed quote runs to the end
      const std::size_t end = close == std::string_view::npos ? typed.size() : close;
      add(typed.substr(i + 1, end - i - 1));
      // After an unclosed quote this is one past the size, which the loop condition ends on.
      i = end + 1;
    } else {
      // A quote also ends a bare word: open"File x gives [open] and then [file x].
      std::size_t end = i;
      while (end < typed.size() && typed[end] != ' ' && typed[end] != '\t' && typed[end] != '"') ++end;
      add(typed.substr(i, end - i));
      i = end;
    }
  }
  return q;
}

std::vector<std::pair<std::size_t, std::size_t>> Query::word_cells(std::string_view shown, TextKind kind) const {
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  // Words are compared singly, so a word of a quoted phrase is marked even where the rest of the
  // phrase does not follow. Returning at the first match keeps a word shared by two phrases from
  // being listed twice.
  for_each_word_at(shown, kind, [&](std::string_view w, std::size_t first, std::size_t end) {
    for (const auto& phrase : phrases_)
      if (std::find(phrase.begin(), phrase.end(), w) != phrase.end()) {
        cells.emplace_back(first, end);
        return;
      }
  });
  return cells;
}

std::size_t Query::longest_phrase() const {
  std::size_t n = 0;
  for (const auto& p : phrases_) n = std::max(n, p.size());
  return n;
}

std::string index_word(std::string_view folded_word) {
  std::string out;
  out.reserve(folded_word.size());
  for (const char c : folded_word) {
    if (static_cast<unsigned char>(c) == 0x91)
      out += "\xC3\xA6";
    else if (static_cast<unsigned char>(c) == 0x92)
      out += "\xC3\x86";
    else
      out += c;
  }
  return out;
}

// The quotes make FTS5 read the words as adjacent terms, not as query syntax. None need escaping,
// because parse cuts the typed text at its quotes.
std::string Query::fts5_phrase(std::size_t p) const {
  std::string expr = "\"";
  for (std::size_t i = 0; i < phrases_[p].size(); ++i) {
    if (i) expr += ' ';
    expr += index_word(phrases_[p][i]);
  }
  return expr + '"';
}

std::string Query::fts5_expression() const {
  std::string expr;
  for (std::size_t p = 0; p < phrases_.size(); ++p) expr += (p ? " AND " : "") + fts5_phrase(p);
  return expr;
}

}  // namespace fulltext
