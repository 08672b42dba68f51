// The ranking of the library search, the same for the scan and the index:
// documents whose title holds every phrase first, then by BM25 (k1 = 1.2,
// b = 0.75), then in library order. BM25 is computed exactly as SQLite's
// FTS5 bm25() computes it, so that the index and the scan give the same
// scores to the last bit:
//
//   idf(p)   = ln((N - n(p) + 0.5) / (n(p) + 0.5)), 1e-6 when not above 0
//   score(d) = sum over phrases p of
//              idf(p) * f(p,d) * (k1 + 1) / (f(p,d) + k1 * (1 - b + b * |d| / avgdl))
//
// N: the documents, n(p): those where p occurs, f(p,d): its occurrences in
// d (title and text), |d|: d's words, avgdl: the words of all documents / N.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fulltext/search_results.h"

namespace fulltext {

class Ranking {
 public:
  static constexpr double kK1 = 1.2;
  static constexpr double kB = 0.75;

  Ranking(std::uint64_t documents, std::uint64_t words, std::span<const std::uint64_t> documents_with_phrase);

  double score(std::span<const std::uint32_t> frequencies, std::uint32_t length) const;

  // Whether hit a comes before hit b.
  static bool before(const Hit& a, const Hit& b);

 private:
  std::vector<double> idf_;
  double average_length_ = 0;
};

}  // namespace fulltext
