/*
 * Keeps, per document, the chunk starts, the end of text and one line-feed-free run in a small
 * fixed set of slots. The recording calls go through chain_of, which claims or refreshes a slot;
 * the queries go through find, which changes nothing, so asking does not protect a document from
 * eviction.
 */
#include "reader/text/chunk_chain.h"

#include <algorithm>

namespace lumo {

const ChunkChain::Chain* ChunkChain::find(const DocId& doc) const {
  for (const Chain& c : chains_)
    if (c.used != 0 && docid_same(c.doc, doc)) return &c;
  return nullptr;
}

ChunkChain::Chain& ChunkChain::chain_of(const DocId& doc) {
  // Incremented before use, so a claimed slot never carries 0, the mark of a free one.
  ++uses_;
  for (Chain& c : chains_) {
    if (c.used != 0 && docid_same(c.doc, doc)) {
      c.used = uses_;
      return c;
    }
  }
  // Reuse the slot used least recently (an unused slot has `used` 0).
  Chain& slot = *std::min_element(chains_.begin(), chains_.end(),
                                  [](const Chain& a, const Chain& b) { return a.used < b.used; });
  slot.doc = doc;
  slot.starts.clear();
  slot.used = uses_;
  slot.end_from = slot.end = -1;
  slot.run = slot.run_upto = -1;
  return slot;
}

void ChunkChain::note(const DocId& doc, std::int32_t start) {
  if (start <= 0) return;
  auto& starts = chain_of(doc).starts;
  // Forward reading meets starts in ascending order: appending is the rule.
  if (starts.empty() || starts.back() < start) {
    starts.push_back(start);
    return;
  }
  // The last start is not below `start` here, so the search cannot return end().
  auto at = std::lower_bound(starts.begin(), starts.end(), start);
  if (*at != start) starts.insert(at, start);
}

std::int32_t ChunkChain::start_before(const DocId& doc, std::int32_t offset) const {
  const Chain* c = find(doc);
  if (c == nullptr) return 0;
  // Strictly below: with starts 4000 and 8000, offset 8000 gives 4000 and 8001 gives 8000.
  auto at = std::lower_bound(c->starts.begin(), c->starts.end(), offset);
  return at == c->starts.begin() ? 0 : *(at - 1);
}

void ChunkChain::note_end(const DocId& doc, std::int32_t from, std::int32_t end) {
  if (from < 0 || end < from) return;
  Chain& c = chain_of(doc);
  // Same end again: only widen the range downward. Another end replaces both values.
  if (c.end == end) {
    c.end_from = std::min(c.end_from, from);
  } else {
    c.end_from = from;
    c.end = end;
  }
}

std::pair<std::int32_t, std::int32_t> ChunkChain::known_end(const DocId& doc) const {
  const Chain* c = find(doc);
  if (c == nullptr || c->end < 0) return {-1, -1};
  return {c->end_from, c->end};
}

// The starts stay, so stepping back remains cheap after a reopen.
void ChunkChain::forget_end(const DocId& doc) {
  for (Chain& c : chains_)
    if (c.used != 0 && docid_same(c.doc, doc)) c.end_from = c.end = c.run = c.run_upto = -1;
}

void ChunkChain::forget(const DocId& doc) {
  for (Chain& c : chains_) {
    if (c.used != 0 && docid_same(c.doc, doc)) {
      c.starts.clear();
      c.used = 0;
      c.end_from = c.end = -1;
      c.run = c.run_upto = -1;
    }
  }
}

void ChunkChain::note_run(const DocId& doc, std::int32_t run, std::int32_t upto) {
  if (run < 0 || upto < run) return;
  Chain& c = chain_of(doc);
  c.run = run;
  c.run_upto = upto;
}

std::int32_t ChunkChain::known_run(const DocId& doc, std::int32_t at) const {
  const Chain* c = find(doc);
  // run_upto itself counts: no line feed precedes it in the run, so its line still starts at run.
  return c != nullptr && c->run >= 0 && c->run <= at && at <= c->run_upto ? c->run : -1;
}

}  // namespace lumo
