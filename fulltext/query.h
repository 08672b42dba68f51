// What the user asks the library search for: words, all of which must occur
// in a document, and quoted phrases, which must occur as they stand. Both
// are folded into the words of text_walker.h, so
//
//   cafe "Open File" O_RDONLY
//
// is three phrases: [cafe], [open file] and [o rdonly] (a typed word that
// holds several words is a phrase of them). Repeated phrases count once.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fulltext/document_source.h"

namespace fulltext {

class Query {
 public:
  // `typed` is code page 437, as the reader's prompt holds it.
  static Query parse(std::string_view typed);

  bool empty() const { return phrases_.empty(); }
  // Each phrase is its folded words in order.
  const std::vector<std::vector<std::string>>& phrases() const { return phrases_; }
  std::size_t longest_phrase() const;

  // The same query for an FTS5 MATCH over columns of already folded words:
  // "open file" AND "cafe". Code page 437 letters outside ASCII are written
  // as UTF-8 so that the index's tokenizer keeps them as word characters.
  std::string fts5_expression() const;
  // Phrase p alone, as it stands in that expression.
  std::string fts5_phrase(std::size_t p) const;

  // The cells of a shown line (the screen's characters, code page 437) that
  // hold a word of the query, as [first, end) runs in line order: what a
  // reader highlights in the document it opens from a hit.
  std::vector<std::pair<std::size_t, std::size_t>> word_cells(std::string_view shown,
                                                              TextKind kind = TextKind::Document) const;

 private:
  std::vector<std::vector<std::string>> phrases_;
};

// A folded word as the index stores it (UTF-8 for ae and AE).
std::string index_word(std::string_view folded_word);

}  // namespace fulltext
