/*
 * Spreads reading and matching over threads that can each do either. A worker takes a queued batch
 * if there is one, else reads the next part through a Reading sink, which packs small documents
 * into batches for whichever thread is free. The mutex guards the queue, the next part and the
 * count of readers; matchers and tallies need no lock because each thread uses only its own slot.
 */
#include "fulltext/scan_pool.h"

#include <exception>
#include <thread>

namespace fulltext {

// The sink of a reading thread: a document's text is gathered and goes to
// the queue in a batch; one larger than kInlineLimit is matched as it comes.
class ScanPool::Reading : public DocumentSink {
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
    // The matcher starts late, so it is first given the text gathered so far; later pieces go
    // straight to it.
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
    // submit moves the batch only when it accepts it, so after a refusal the batch is whole and
    // this thread matches it itself.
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

ScanPool::ScanPool(const DocumentSource& source, const Query& query, unsigned threads) : source_(source) {
  for (unsigned t = 0; t < threads; ++t) {
    tallies_.emplace_back(query.phrases().size());
    matchers_.emplace_back(query, false);
  }
}

void ScanPool::run() {
  std::vector<std::jthread> threads;
  // The calling thread is worker 0, so there must be at least one. The jthreads join when run
  // returns, which makes the tallies complete for the caller.
  for (std::size_t t = 1; t < tallies_.size(); ++t) threads.emplace_back([this, t] { work(t); });
  work(0);
}

bool ScanPool::submit(Batch& batch) {
  {
    const std::lock_guard lock(mutex_);
    // A full queue refuses instead of blocking, so readers turn to matching and the waiting text
    // stays bounded.
    if (queued_bytes_ + batch.bytes > kQueueLimit) return false;
    queued_bytes_ += batch.bytes;
    queue_.push_back(std::move(batch));
  }
  wake_.notify_one();
  return true;
}

void ScanPool::match(const Batch& batch, std::size_t thread) {
  DocumentMatcher& m = matchers_[thread];
  for (const QueuedDocument& doc : batch.documents) {
    m.begin(doc.info);
    m.text(doc.text);
    m.end();
    tallies_[thread].add(m);
  }
}

void ScanPool::work(std::size_t thread) {
  Reading reading(*this, thread);
  std::unique_lock lock(mutex_);
  for (;;) {
    // With no parts left, a worker still waits while another reads, since that reader may yet
    // queue a batch.
    wake_.wait(lock, [&] { return !queue_.empty() || next_part_ < source_.part_count() || reading_ == 0; });
    // Queued work goes before new parts, which frees its memory before more text is read.
    if (!queue_.empty()) {
      Batch batch = std::move(queue_.front());
      queue_.pop_front();
      queued_bytes_ -= batch.bytes;
      lock.unlock();
      match(batch, thread);
      lock.lock();
    } else if (next_part_ < source_.part_count()) {
      // The part is claimed and the reader counted under one lock, so no other worker sees the
      // parts used up and nobody reading.
      const std::size_t part = next_part_++;
      ++reading_;
      lock.unlock();
      try {
        source_.read_part(part, reading);
      } catch (const std::exception&) {
        ++tallies_[thread].failed_parts;  // a damaged part: what was read of it still counts
      }
      // Flushing before the reader count drops keeps the other workers around to help with the
      // last batch.
      reading.flush();
      lock.lock();
      --reading_;
      // Everyone is woken, because the last reader's leaving is what lets idle workers return.
      wake_.notify_all();
    } else {
      return;  // nothing queued, nothing left to read, nobody reading
    }
  }
}

}  // namespace fulltext
