// What a library search gives back, from a scan or from the index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/document_source.h"

namespace fulltext {

struct Hit {
  DocumentKey key{};
  std::string title{};     // code page 437
  bool user_copy = false;  // the users' copy was searched in place of the library's document
  bool title_hit = false;  // the title holds every phrase: such hits come first
  std::uint32_t title_words = 0;  // the title's words (the shorter title hits come first)
  double score = 0;        // BM25, higher is better
  // The first line of the text where a phrase occurrence begins: its number
  // (LFs before it in the text the source gives) and its shown text, blanks
  // at both ends cut. None when only the title holds the words.
  std::optional<std::uint32_t> line{};
  std::string line_text{};
};

inline constexpr unsigned kMaxScanThreads = 16;

struct SearchOptions {
  std::size_t max_hits = 200;  // hits given with their titles and lines, the best first
  unsigned threads = 0;        // 0: one per core, at most kMaxScanThreads
};

struct SearchResults {
  std::size_t matched = 0;     // documents that hold every phrase
  std::size_t documents = 0;   // documents searched
  std::size_t failed_parts = 0;  // parts of the source that could not be read (to the end)
  std::vector<Hit> hits;       // the best min(matched, max_hits), best first
};

}  // namespace fulltext
