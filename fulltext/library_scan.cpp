#include "fulltext/library_scan.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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

// What one thread gathers over the documents it matches.
struct Tally {
  explicit Tally(std::size_t phrases) : with_phrase(phrases, 0) {}

  void add(const DocumentMatcher& m) {
    ++documents;
    words += m.length();
    const auto& freq = m.frequencies();
    for (std::size_t p = 0; p < freq.size(); ++p)
      if (freq[p]) ++with_phrase[p];
    if (!m.matches_all()) return;
    candidates.push_back({m.info().key, m.length(), static_cast<std::uint32_t>(pool.size()), m.title_hit()});
    pool.insert(pool.end(), freq.begin(), freq.end());
  }

  std::uint64_t documents = 0;
  std::uint64_t words = 0;
  std::vector<std::uint64_t> with_phrase;
  std::vector<Candidate> candidates;
  std::vector<std::uint32_t> pool;
  std::size_t failed_parts = 0;
};

// A document read by one thread, to be matched by whichever is free.
struct QueuedDocument {
  DocumentInfo info;
  std::vector<std::uint8_t> text;
};

// Documents go to the queue in batches, so that a library of many small
// documents does not wake a thread for each.
struct Batch {
  std::vector<QueuedDocument> documents;
  std::size_t bytes = 0;
};

// The threads of a scan. Each takes a queued document when there is one,
// else reads the next part: reading (decoding a packed volume) and matching
// run on different threads, so a library whose text is mostly in one volume
// still uses every core. The queue holds at most kQueueLimit bytes; a batch
// that does not fit is matched by the thread that read it, and a document
// larger than kInlineLimit is matched as it is read.
class ScanPool {
 public:
  static constexpr std::size_t kQueueLimit = 4 << 20;
  static constexpr std::size_t kInlineLimit = 256 << 10;
  static constexpr std::size_t kBatchBytes = 128 << 10;

  ScanPool(const DocumentSource& source, const Query& query, unsigned threads) : source_(source) {
    for (unsigned t = 0; t < threads; ++t) {
      tallies_.emplace_back(query.phrases().size());
      matchers_.emplace_back(query, false);
    }
  }

  void run() {
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < tallies_.size(); ++t) threads.emplace_back([this, t] { work(t); });
    work(0);
  }

  std::deque<Tally>& tallies() { return tallies_; }

 private:
  // The sink of a reading thread.
  class Reading : public DocumentSink {
   public:
    Reading(ScanPool& pool, std::size_t thread) : pool_(pool), thread_(thread) {}
    void begin(const DocumentInfo& info) override {
      doc_ = {info, {}};
      inline_ = false;
    }
    bool text(std::span<const std::uint8_t> piece) override {
      if (inline_) return matcher().text(piece);
      doc_.text.insert(doc_.text.end(), piece.begin(), piece.end());
      if (doc_.text.size() <= kInlineLimit) return true;
      inline_ = true;
      matcher().begin(doc_.info);
      const bool more = matcher().text(doc_.text);
      doc_.text = {};
      return more;
    }
    void end() override {
      if (inline_) {
        matcher().end();
        pool_.tallies_[thread_].add(matcher());
        return;
      }
      batch_.bytes += doc_.text.size();
      batch_.documents.push_back(std::move(doc_));
      if (batch_.bytes >= kBatchBytes) flush();
    }
    void flush() {
      if (!batch_.documents.empty() && !pool_.submit(batch_)) pool_.match(batch_, thread_);
      batch_ = {};
    }

   private:
    DocumentMatcher& matcher() { return pool_.matchers_[thread_]; }
    ScanPool& pool_;
    std::size_t thread_;
    QueuedDocument doc_;
    Batch batch_;
    bool inline_ = false;
  };

  // Queues a batch; false when the queue is full.
  bool submit(Batch& batch) {
    {
      const std::lock_guard lock(mutex_);
      if (queued_bytes_ + batch.bytes > kQueueLimit) return false;
      queued_bytes_ += batch.bytes;
      queue_.push_back(std::move(batch));
    }
    wake_.notify_one();
    return true;
  }

  void match(const Batch& batch, std::size_t thread) {
    DocumentMatcher& m = matchers_[thread];
    for (const QueuedDocument& doc : batch.documents) {
      m.begin(doc.info);
      m.text(doc.text);
      m.end();
      tallies_[thread].add(m);
    }
  }

  void work(std::size_t thread) {
    Reading reading(*this, thread);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty() || next_part_ < source_.part_count() || reading_ == 0; });
      if (!queue_.empty()) {
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= batch.bytes;
        lock.unlock();
        match(batch, thread);
        lock.lock();
      } else if (next_part_ < source_.part_count()) {
        const std::size_t part = next_part_++;
        ++reading_;
        lock.unlock();
        try {
          source_.read_part(part, reading);
        } catch (const std::exception&) {
          ++tallies_[thread].failed_parts;  // a damaged part: what was read of it still counts
        }
        reading.flush();
        lock.lock();
        --reading_;
        wake_.notify_all();
      } else {
        return;  // nothing queued, nothing left to read, nobody reading
      }
    }
  }

  const DocumentSource& source_;
  std::deque<Tally> tallies_;  // one per thread
  std::deque<DocumentMatcher> matchers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch> queue_;
  std::size_t queued_bytes_ = 0;
  std::size_t next_part_ = 0;
  std::size_t reading_ = 0;
};

}  // namespace

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options) {
  SearchResults results;
  if (query.empty()) return results;
  const unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  ScanPool pool(source, query, threads);
  pool.run();
  auto& scanners = pool.tallies();

  std::uint64_t documents = 0, words = 0;
  std::vector<std::uint64_t> with_phrase(query.phrases().size(), 0);
  for (const auto& s : scanners) {
    documents += s.documents;
    words += s.words;
    results.failed_parts += s.failed_parts;
    for (std::size_t p = 0; p < with_phrase.size(); ++p) with_phrase[p] += s.with_phrase[p];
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
    for (const auto& c : s.candidates)
      ranked.push_back({&c, ranking.score(std::span(s.pool).subspan(c.first_frequency, phrases), c.length)});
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
