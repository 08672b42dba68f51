#include "reader/text/buffer_pool.h"

#include <algorithm>
#include <cstring>

namespace lumo {

namespace {

// How far below a chunk a known start may lie for the step back to read
// forward from it rather than backward.
constexpr std::int32_t kRescanReach = 8 * static_cast<std::int32_t>(kChunkMax);

}  // namespace

void BufferPool::init() {
  if (built_) return;
  head_.next = head_.prev = &head_;
  for (TextBuffer& b : buffers_) {
    b = TextBuffer{};
    b.area[0] = kLineFeed;
    b.area[1] = kLineFeed;
    link_newest(b);
  }
  built_ = true;
}

void BufferPool::unlink(BufferLinks& b) {
  b.prev->next = b.next;
  b.next->prev = b.prev;
  b.next = b.prev = &b;
}

void BufferPool::link_newest(BufferLinks& b) {
  b.next = &head_;
  b.prev = head_.prev;
  head_.prev->next = &b;
  head_.prev = &b;
}

void BufferPool::make_newest(TextBuffer& b) {
  unlink(b);
  link_newest(b);
}

TextBuffer* BufferPool::get_buf() {
  for (BufferLinks* l = head_.next; l != &head_; l = l->next) {
    auto* b = static_cast<TextBuffer*>(l);
    if (!b->locked) {
      unlink(*b);
      return b;
    }
  }
  service_.internal_error("buffer", 80, "get_buf can't get buffer");
}

std::uint16_t BufferPool::read_buf(TextBuffer& b) {
  b.at_end = false;
  b.area[0] = kLineFeed;
  b.start = library_.doc_tell();
  // One byte more than a chunk holds tells whether the document goes on.
  const int n = library_.doc_read(b.text(), static_cast<std::uint16_t>(TEXT_AREA));
  if (n < 0) service_.fatal_error("buffer", 96, "Disk read error.");
  if (static_cast<std::size_t>(n) > kChunkMax) {
    // Cut after the last line feed of the first 4096 bytes; the rest is read
    // again as the next chunk. A line that does not fit is cut after 4096
    // bytes, so a chunk never comes out empty while the document goes on.
    std::size_t cut = kChunkMax;
    for (std::size_t i = kChunkMax; i-- > 0;) {
      if (b.text()[i] == kLineFeed) {
        cut = i + 1;
        break;
      }
    }
    b.length = static_cast<std::uint16_t>(cut);
  } else {
    b.at_end = true;
    b.length = static_cast<std::uint16_t>(n);
  }
  b.text()[b.length] = kLineFeed;
  return b.length;
}

void BufferPool::remember_chain(const TextBuffer& b) {
  // The in-memory document is rebuilt by every search: its chain is not fixed.
  if (b.doc.kind() == kDocidMemory) return;
  chain_.note(b.doc, b.start);
  if (!b.at_end) chain_.note(b.doc, b.end());
}

void BufferPool::adopt(TextBuffer& b, const DocId& doc) {
  b.doc = doc;
  remember_chain(b);
  link_newest(b);
}

void BufferPool::give_back(TextBuffer& b) {
  docid_clear(b.doc);
  b.next = head_.next;
  b.prev = &head_;
  head_.next->prev = &b;
  head_.next = &b;
}

TextBuffer& BufferPool::load_chunk(std::int32_t start) {
  TextBuffer* b = get_buf();
  library_.doc_seek(start);
  read_buf(*b);
  adopt(*b, current_ref());
  cur_buf_ = b;
  cur_ptr_ = b->text();
  return *b;
}

void BufferPool::first_buf() {
  const DocId& ref = current_ref();
  if (TextBuffer* b = find_newest(ref, [](const TextBuffer& t) { return t.start == 0; })) {
    cur_buf_ = b;
    cur_ptr_ = b->text();
    return;
  }
  load_chunk(0);
}

void BufferPool::next_buf() {
  if (cur_buf_->at_end) service_.internal_error("document", 183, "next_buf:unexpected eof");
  const std::int32_t target = cur_buf_->end();
  if (TextBuffer* b = find_newest(current_ref(), [target](const TextBuffer& t) { return t.start == target; })) {
    cur_buf_ = b;
    cur_ptr_ = b->text();
    return;
  }
  load_chunk(target);
}

void BufferPool::prev_buf() {
  if (cur_buf_->start == 0) service_.internal_error("document", 207, "prev_buf:cannot back up");
  const std::int32_t target = cur_buf_->start;
  const DocId& ref = current_ref();
  TextBuffer* b = find_newest(ref, [target](const TextBuffer& t) { return t.end() == target; });
  if (b != nullptr) {
    cur_buf_ = b;
    cur_ptr_ = b->text() + b->length - 1;
    return;
  }
  // Read forward from the nearest chunk start known below the current
  // chunk; boundaries never met are found on the way, exactly as a rescan
  // from the top would find them. When none is known near, the lines
  // before the chunk are found by reading backward instead.
  const std::int32_t from = ref.kind() == kDocidMemory ? 0 : chain_.start_before(ref, target);
  if (ref.kind() == kDocidMemory || target - from <= kRescanReach)
    rescan(from, target);
  else
    chunk_ending_at(target, false);
}

TextBuffer& BufferPool::rescan(std::int32_t from, std::int32_t target) {
  const DocId& ref = current_ref();
  TextBuffer* b = get_buf();
  for (;;) {
    library_.doc_seek(from);
    read_buf(*b);
    if (b->end() >= target) break;
    // The chain no longer meets the current chunk: the document changed
    // under the reader. Stop instead of reading on forever.
    if (b->at_end) service_.fatal_error("buffer", 96, "Disk read error.");
    b->doc = ref;
    remember_chain(*b);
    from = b->end();
  }
  if (b->end() > target) {
    // The known start may belong to chunks that began elsewhere (a jump to
    // the end reads from there): a line starts at target all the same, so
    // the chunk ends there. Inside the chunk only a line feed can start one
    // (a long line's next cut lies a whole chunk on); any other byte before
    // target means the document changed.
    if (b->text()[target - b->start - 1] != kLineFeed) service_.fatal_error("buffer", 96, "Disk read error.");
    b->at_end = false;
    b->length = static_cast<std::uint16_t>(target - b->start);
    b->text()[b->length] = kLineFeed;
  }
  adopt(*b, ref);
  cur_buf_ = b;
  cur_ptr_ = b->text() + b->length - 1;
  return *b;
}

void BufferPool::read_exactly(TextBuffer& b, std::int32_t from, std::int32_t count) {
  library_.doc_seek(from);
  const int n = library_.doc_read(b.text(), static_cast<std::uint16_t>(count));
  if (n != count) service_.fatal_error("buffer", 96, "Disk read error.");
}

std::int32_t BufferPool::run_start(TextBuffer& scratch, std::int32_t at) {
  if (const std::int32_t known = chain_.known_run(current_ref(), at); known >= 0) return known;
  for (std::int32_t to = at; to > 0;) {
    const std::int32_t from = std::max<std::int32_t>(0, to - static_cast<std::int32_t>(TEXT_AREA));
    read_exactly(scratch, from, to - from);
    if (const void* lf = memrchr(scratch.text(), kLineFeed, static_cast<std::size_t>(to - from)))
      return from + static_cast<std::int32_t>(static_cast<const std::uint8_t*>(lf) - scratch.text()) + 1;
    to = from;
  }
  return 0;
}

void BufferPool::chunk_ending_at(std::int32_t target, bool at_end) {
  const auto line = static_cast<std::int32_t>(kChunkMax);
  TextBuffer* b = get_buf();
  // The bytes that may share a chunk ending at target.
  const std::int32_t lowest = std::max<std::int32_t>(0, target - line - 1);
  const auto n = static_cast<std::size_t>(target - lowest);
  read_exactly(*b, lowest, target - lowest);
  const std::uint8_t* w = b->text();
  std::int32_t start = 0;
  if (!at_end && w[n - 1] != kLineFeed) {
    // A line start without a line feed before it: a cut of a long run, the
    // run's previous cut a chunk's size before.
    start = target - line;
  } else {
    // The line that holds the last byte starts after the last line feed
    // before it, or, in a longer run without one, at a multiple of a
    // chunk's size from the run's start: there every chunk chain cuts it.
    const std::int32_t last = target - 1;
    std::int32_t run = 0;
    const void* lf = memrchr(w, kLineFeed, n - 1);
    if (lf != nullptr)
      run = lowest + static_cast<std::int32_t>(static_cast<const std::uint8_t*>(lf) - w) + 1;
    else
      run = run_start(*b, lowest);
    start = run + (last - run) / line * line;
    // Whole lines before it, as many as fit: from the first line feed of
    // the bytes that fit (still in the buffer when one was found above).
    if (lf != nullptr && start > lowest)
      if (const void* first = std::memchr(w, kLineFeed, static_cast<std::size_t>(start - lowest)))
        start = lowest + static_cast<std::int32_t>(static_cast<const std::uint8_t*>(first) - w) + 1;
  }
  read_exactly(*b, start, target - start);
  b->area[0] = kLineFeed;
  b->start = start;
  b->length = static_cast<std::uint16_t>(target - start);
  b->at_end = at_end;
  b->text()[b->length] = kLineFeed;
  adopt(*b, current_ref());
  cur_buf_ = b;
  cur_ptr_ = b->text() + b->length - 1;
}

void BufferPool::read_chunk_at(std::int32_t start) { load_chunk(start); }

void BufferPool::back_to(std::int32_t offset) {
  const DocId& ref = current_ref();
  if (TextBuffer* b = find_newest(ref, [offset](const TextBuffer& t) { return t.holds(offset); })) {
    cur_buf_ = b;
    cur_ptr_ = b->text();
    return;
  }
  const std::int32_t start =
      ref.kind() == kDocidMemory ? 0 : chain_.start_before(ref, offset + 1);  // largest known start <= offset
  if (start == 0) {
    first_buf();
    return;
  }
  if (TextBuffer* b = find_newest(ref, [start](const TextBuffer& t) { return t.start == start; })) {
    cur_buf_ = b;
    cur_ptr_ = b->text();
    return;
  }
  load_chunk(start);
}

TextBuffer* BufferPool::open_doc_buf(const DocId& id) {
  if (!library_.select_document(id)) return nullptr;
  chain_.forget_end(id);
  if (id.kind() == kDocidMemory) {
    // A new search has rebuilt the in-memory document: chunks of it still in
    // the pool are stale.
    for (TextBuffer& t : buffers_)
      if (docid_same(t.doc, id)) docid_clear(t.doc);
  }
  TextBuffer* b = get_buf();
  read_buf(*b);
  return b;
}

void BufferPool::pin_buf() {
  pinned_ = cur_buf_;
  if (pinned_ != nullptr) unlink(*pinned_);
}

void BufferPool::unpin_buf() {
  if (pinned_ != nullptr) {
    link_newest(*pinned_);
    pinned_ = nullptr;
  }
}

}  // namespace lumo
