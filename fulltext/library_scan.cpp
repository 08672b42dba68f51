#include "fulltext/library_scan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "fulltext/document_matcher.h"
#include "fulltext/hit_lines.h"
#include "fulltext/ranking.h"

namespace fulltext {

namespace {

// A matching document, in few bytes: its frequencies live in a shared pool.
struct Candidate {
  DocumentKey key;
  std::uint32_t length = 0;
  std::uint32_t first_frequency = 0;  // index into the pool
  bool title_hit = false;
};

// What one thread gathers over the parts it reads.
class PartScanner : public DocumentSink {
 public:
  explicit PartScanner(const Query& query)
      : matcher_(query, false), with_phrase_(query.phrases().size(), 0) {}

  void begin(const DocumentInfo& info) override { matcher_.begin(info); }
  bool text(std::span<const std::uint8_t> piece) override { return matcher_.text(piece); }
  void end() override {
    matcher_.end();
    ++documents_;
    words_ += matcher_.length();
    const auto& freq = matcher_.frequencies();
    for (std::size_t p = 0; p < freq.size(); ++p)
      if (freq[p]) ++with_phrase_[p];
    if (!matcher_.matches_all()) return;
    candidates_.push_back({matcher_.info().key, matcher_.length(), static_cast<std::uint32_t>(pool_.size()),
                           matcher_.title_hit()});
    pool_.insert(pool_.end(), freq.begin(), freq.end());
  }

  DocumentMatcher matcher_;
  std::uint64_t documents_ = 0;
  std::uint64_t words_ = 0;
  std::vector<std::uint64_t> with_phrase_;
  std::vector<Candidate> candidates_;
  std::vector<std::uint32_t> pool_;
  std::size_t failed_parts_ = 0;
};

}  // namespace

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options) {
  SearchResults results;
  if (query.empty()) return results;
  const std::size_t parts = source.part_count();
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(parts, 1)));

  std::vector<PartScanner> scanners;
  scanners.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) scanners.emplace_back(query);
  std::atomic<std::size_t> next{0};
  const auto work = [&](PartScanner& scanner) {
    for (std::size_t part; (part = next.fetch_add(1)) < parts;) {
      try {
        source.read_part(part, scanner);
      } catch (const std::exception&) {
        ++scanner.failed_parts_;  // a damaged part: what was read of it still counts
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(scanners[t]));
    work(scanners[0]);
  }

  std::uint64_t documents = 0, words = 0;
  std::vector<std::uint64_t> with_phrase(query.phrases().size(), 0);
  for (const auto& s : scanners) {
    documents += s.documents_;
    words += s.words_;
    results.failed_parts += s.failed_parts_;
    for (std::size_t p = 0; p < with_phrase.size(); ++p) with_phrase[p] += s.with_phrase_[p];
  }
  const Ranking ranking(documents, words, with_phrase);
  const std::size_t phrases = query.phrases().size();
  // Ranked as Hits, without titles or lines yet: a few dozen bytes a match.
  struct Ranked {
    const Candidate* candidate;
    double score;
  };
  std::vector<Ranked> ranked;
  for (const auto& s : scanners)
    for (const auto& c : s.candidates_)
      ranked.push_back({&c, ranking.score(std::span(s.pool_).subspan(c.first_frequency, phrases), c.length)});
  results.documents = documents;
  results.matched = ranked.size();
  const std::size_t keep = std::min(options.max_hits, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(),
                    [](const Ranked& a, const Ranked& b) {
                      return ranks_before(a.candidate->title_hit, a.score, a.candidate->key, b.candidate->title_hit,
                                          b.score, b.candidate->key);
                    });
  std::vector<Hit> hits(keep);
  for (std::size_t i = 0; i < keep; ++i) {
    hits[i].key = ranked[i].candidate->key;
    hits[i].title_hit = ranked[i].candidate->title_hit;
    hits[i].score = ranked[i].score;
  }
  read_hit_lines(hits, source, query);
  results.hits = std::move(hits);
  return results;
}

}  // namespace fulltext
