/*
 * Works out the phrase weights and average length once, then scores documents one at a time from
 * their counts. Frequencies must come in the order of the constructor's phrases.
 */
#include "fulltext/ranking.h"

#include <cmath>

namespace fulltext {

Ranking::Ranking(std::uint64_t documents, std::uint64_t words, std::span<const std::uint64_t> documents_with_phrase) {
  average_length_ = documents ? static_cast<double>(words) / static_cast<double>(documents) : 0.0;
  for (const std::uint64_t n : documents_with_phrase) {
    double idf = std::log((static_cast<double>(documents) - static_cast<double>(n) + 0.5) / (static_cast<double>(n) + 0.5));
    // Of 10 documents, a phrase in 5 gives ln(5.5 / 5.5) = 0; the small floor keeps its matches
    // above zero.
    if (idf <= 0.0) idf = 1e-6;
    idf_.push_back(idf);
  }
}

double Ranking::score(std::span<const std::uint32_t> frequencies, std::uint32_t length) const {
  const double d = static_cast<double>(length);
  double score = 0.0;
  for (std::size_t i = 0; i < idf_.size() && i < frequencies.size(); ++i) {
    const double f = static_cast<double>(frequencies[i]);
    // One occurrence in a document of average length gives 2.2 / 2.2, exactly the idf.
    score += idf_[i] * ((f * (kK1 + 1.0)) / (f + kK1 * (1 - kB + kB * d / average_length_)));
  }
  return score;
}

}  // namespace fulltext
