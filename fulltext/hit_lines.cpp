/*
 * Runs each hit's document through one shared matcher, which stops at the first phrase in the
 * text, and copies what it found into the hit.
 */
#include "fulltext/hit_lines.h"

#include <exception>

#include "fulltext/document_matcher.h"

namespace fulltext {

void read_hit_lines(std::vector<Hit>& hits, const DocumentSource& source, const Query& query) {
  DocumentMatcher matcher(query, true);
  for (Hit& hit : hits) {
    bool read = false;
    try {
      read = source.read_document(hit.key, matcher);
    } catch (const std::exception&) {
      read = false;  // a damaged document keeps its hit without a line
    }
    // The matcher may still hold an earlier hit's document here.
    if (!read) continue;
    hit.title = matcher.info().title;
    hit.user_copy = matcher.info().user_copy;
    hit.title_words = matcher.title_words();
    if (const auto& line = matcher.hit_line()) {
      hit.line = line->number;
      hit.line_text = line->text;
    }
  }
}

}  // namespace fulltext
