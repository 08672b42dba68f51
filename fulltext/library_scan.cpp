/*
 * Runs the whole search in memory: a ScanPool matches the documents, the threads' tallies are
 * summed, and only then are the matches scored and sorted. Scoring has to wait because the weight
 * of a phrase depends on how many documents of the entire library hold it. The candidates stay in
 * the pool's tallies and are referred to by pointer, so the pool must live until the hits are
 * filled in.
 */
#include "fulltext/library_scan.h"

#include <algorithm>
#include <thread>

#include "fulltext/hit_lines.h"
#include "fulltext/ranking.h"
#include "fulltext/scan_pool.h"

namespace fulltext {

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options) {
  SearchResults results;
  // An empty query reads nothing, so the document count stays 0 too.
  if (query.empty()) return results;
  // Each thread holds a few hundred KiB of text at the most; 16 of them keep
  // the scan well within its memory on a machine of any size.
  const unsigned threads =
      options.threads ? options.threads : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxScanThreads);
  ScanPool pool(source, query, threads);
  pool.run();
  const auto& tallies = pool.tallies();

  std::uint64_t documents = 0, words = 0;
  std::vector<std::uint64_t> with_phrase(query.phrases().size(), 0);
  for (const auto& s : tallies) {
    documents += s.documents;
    words += s.words;
    results.failed_parts += s.failed_parts;
    for (std::size_t p = 0; p < with_phrase.size(); ++p) with_phrase[p] += s.with_phrase[p];
  }
  const Ranking ranking(documents, words, with_phrase);
  const std::size_t phrases = query.phrases().size();
  // The matches ranked, then the best made Hits (their titles and lines come last).
  struct Ranked {
    const Candidate* candidate;
    double score;
  };
  std::vector<Ranked> ranked;
  // Each tally keeps its candidates' phrase counts in one flat pool. With 3 phrases, a candidate
  // whose first_frequency is 6 owns entries 6, 7 and 8 of its own tally's pool.
  for (const auto& s : tallies)
    for (const auto& c : s.candidates)
      ranked.push_back({&c, ranking.score(std::span(s.pool).subspan(c.first_frequency, phrases), c.length)});
  results.documents = documents;
  results.matched = ranked.size();
  // matched counts all the matches, while at most max_hits of them become hits.
  const std::size_t keep = std::min(options.max_hits, ranked.size());
  // Only the first keep places are put in order; the rest stay unsorted, which is cheaper when a
  // common word matches much of the library.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(),
                    [](const Ranked& a, const Ranked& b) {
                      return ranks_before(a.candidate->title_words, a.score, a.candidate->key,
                                          b.candidate->title_words, b.score, b.candidate->key);
                    });
  std::vector<Hit> hits(keep);
  for (std::size_t i = 0; i < keep; ++i) {
    hits[i].key = ranked[i].candidate->key;
    hits[i].title_hit = ranked[i].candidate->title_words != 0;
    hits[i].title_words = ranked[i].candidate->title_words;
    hits[i].score = ranked[i].score;
  }
  read_hit_lines(hits, source, query);
  results.hits = std::move(hits);
  return results;
}

}  // namespace fulltext
