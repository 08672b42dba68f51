// The ranking of the library search, the same for the scan and the index:
// documents whose title holds every phrase first, the shorter titles of
// those first (ls(1) before git-ls-files(1)), then by BM25 (k1 = 1.2,
// b = 0.75), then in library order. BM25 is computed as SQLite's FTS5
// bm25() computes it, and both the scan and the index score with this
// class, so that they give the same scores to the last bit:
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

 private:
  std::vector<double> idf_;
  double average_length_ = 0;
};

// The order of the results. `title` is the number of words of a title that
// holds every phrase, 0 for any other: such titles first, fewer words first;
// then the higher score; then the earlier in library order (`place`: a
// DocumentKey, or the index's id, which follows library order).
template <class Place>
bool ranks_before(std::uint32_t title_a, double score_a, const Place& place_a, std::uint32_t title_b,
                  double score_b, const Place& place_b) {
  if ((title_a != 0) != (title_b != 0)) return title_a != 0;
  if (title_a != title_b) return title_a < title_b;
  if (score_a != score_b) return score_a > score_b;
  return place_a < place_b;
}

}  // namespace fulltext
