// The threads of a library scan and what each gathers (library_scan.h).
//
//   part 0 ──read──▶ batch ─┐            ┌─▶ thread A matches ─▶ Tally A
//   part 1 ──read──▶ batch ─┼─▶ queue ───┼─▶ thread B matches ─▶ Tally B
//   ...                     ┘  (≤ 2 MiB)  └─▶ ...
//
// Every thread takes a queued batch when there is one, else reads the next
// part of the source; a batch that does not fit in the queue, and a document
// larger than kInlineLimit, is matched by the thread that read it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "fulltext/document_matcher.h"
#include "fulltext/document_source.h"
#include "fulltext/query.h"

namespace fulltext {

// A matching document, in few bytes: its frequencies live in a shared pool.
struct Candidate {
  DocumentKey key;
  std::uint32_t length = 0;
  std::uint32_t first_frequency = 0;  // index into the pool
  std::uint32_t title_words = 0;  // 0 unless the title holds every phrase (ranking.h)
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
    candidates.push_back({m.info().key, m.length(), static_cast<std::uint32_t>(pool.size()),
                          m.title_hit() ? m.title_words() : 0});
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

// Reading (decoding a packed volume) and matching run on different
// threads, so a library whose text is mostly in one volume still uses every
// core.
class ScanPool {
 public:
  static constexpr std::size_t kQueueLimit = 2 << 20;
  static constexpr std::size_t kInlineLimit = 256 << 10;
  static constexpr std::size_t kBatchBytes = 64 << 10;

  ScanPool(const DocumentSource& source, const Query& query, unsigned threads);

  // Reads and matches every part of the source, on `threads` threads (this one among them).
  void run();
  const std::deque<Tally>& tallies() const { return tallies_; }

 private:
  class Reading;

  bool submit(Batch& batch);  // false when the queue is full
  void match(const Batch& batch, std::size_t thread);
  void work(std::size_t thread);

  const DocumentSource& source_;
  std::deque<Tally> tallies_;  // one per thread
  std::deque<DocumentMatcher> matchers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch> queue_;
  std::size_t queued_bytes_ = 0;
  std::size_t next_part_ = 0;
  std::size_t reading_ = 0;  // threads reading a part
};

}  // namespace fulltext
