// Lines over the chunks of the pool: TextPos values, the line steps and the
// reading cursor. Every scan stops at a line feed; the line feeds that frame
// each chunk's valid text keep the scans inside the buffer.
#include <cstring>

#include "reader/reader.h"
#include "reader/text/document.h"

namespace lumo {

namespace {

std::size_t index_in(const TextBuffer& b, const std::uint8_t* p) { return static_cast<std::size_t>(p - b.text()); }

// The index of the first line feed at or after i; the closing line feed at
// `length` when there is none before it.
std::size_t line_feed_from(const TextBuffer& b, std::size_t i) {
  if (i >= b.length) return b.length;
  const void* lf = std::memchr(b.text() + i, LINE_FEED, b.length - i);
  return lf == nullptr ? b.length : index_in(b, static_cast<const std::uint8_t*>(lf));
}

bool end_line_at(const std::uint8_t* p) { return (p[0] == '.' || p[0] == '/') && (p[1] == 'Q' || p[1] == 'q'); }

// The first line start at or after `from` (itself a line start) whose line is
// an end line; `length` when there is none. The "Q" or "q" of an end line is
// rare in text, so searching for it passes over most lines without looking at
// them; the guard line feed before the text makes index 0 a line start.
std::size_t end_line_from(const TextBuffer& b, std::size_t from) {
  const std::uint8_t* t = b.text();
  std::size_t found = b.length;
  for (const int q : {'Q', 'q'}) {
    for (std::size_t i = from + 1; i < found;) {
      const void* hit = std::memchr(t + i, q, found - i);
      if (hit == nullptr) break;
      const std::size_t at = index_in(b, static_cast<const std::uint8_t*>(hit));
      if ((t[at - 1] == '.' || t[at - 1] == '/') && t[at - 2] == LINE_FEED) {
        found = at - 1;
        break;
      }
      i = at + 1;
    }
  }
  return found;
}

}  // namespace

const std::uint8_t* Document::pos_ptr(TextPos p) {
  if (p == 0) return nullptr;
  BufferPool& pool = r_.buffers;
  const std::int32_t off = p - POS_BIAS;
  if (TextBuffer* b = pool.find_newest(doc_.ref, [off](const TextBuffer& t) { return t.holds(off); })) {
    pool.set_current(b, b->text());
    return b->text() + (off - b->start);
  }
  // Nothing comes before the first chunk.
  if (off < 0) r_.service.internal_error("document", 207, "prev_buf:cannot back up");
  const TextBuffer* cur = pool.cur_buf();
  if (cur == nullptr || !docid_same(cur->doc, doc_.ref)) pool.first_buf();
  if (off < pool.cur_buf()->start) pool.back_to(off);
  while (pool.cur_buf()->end() <= off) pool.next_buf();
  return pool.cur_buf()->text() + (off - pool.cur_buf()->start);
}

TextPos Document::ptr_pos() const {
  const TextBuffer& b = *r_.buffers.cur_buf();
  return static_cast<TextPos>(index_in(b, r_.buffers.cur_ptr())) + b.start + POS_BIAS;
}

bool Document::is_format_line() const {
  const std::uint8_t* p = r_.buffers.cur_ptr();
  return p[0] == '.' && p[1] == 'F';
}

void Document::skip_line() {
  BufferPool& pool = r_.buffers;
  const TextBuffer& b = *pool.cur_buf();
  const std::size_t past = std::min<std::size_t>(line_feed_from(b, index_in(b, pool.cur_ptr())) + 1, b.length);
  pool.set_cur_ptr(b.text() + past);
  if (b.at_end == 0 && past == b.length) pool.next_buf();
}

void Document::skip_lines() {
  skip_line();
  while (is_format_line()) skip_line();
}

void Document::back_line() {
  BufferPool& pool = r_.buffers;
  for (;;) {
    std::size_t i = index_in(*pool.cur_buf(), pool.cur_ptr());
    if (i == 0) {
      pool.prev_buf();  // leaves the cursor on the line feed that ends the chunk
      i = index_in(*pool.cur_buf(), pool.cur_ptr());
    } else {
      --i;
    }
    const TextBuffer& b = *pool.cur_buf();
    std::size_t start = i;
    while (start > 0 && b.text()[start - 1] != LINE_FEED) --start;
    // The header is never taken for lines; above it there is nothing.
    if (b.start == 0 && start <= doc_.header_length) {
      pool.set_cur_ptr(b.text() + doc_.header_length);
      return;
    }
    pool.set_cur_ptr(b.text() + start);
    if (!is_format_line()) return;
  }
}

bool Document::is_at_top() { return ptr_pos() == top_pos_; }

bool Document::is_at_end() const {
  const TextBuffer& b = *r_.buffers.cur_buf();
  const std::uint8_t* p = r_.buffers.cur_ptr();
  if (b.at_end == 1 && index_in(b, p) >= b.length) return true;
  return end_line_at(p);
}

void Document::goto_top() {
  BufferPool& pool = r_.buffers;
  pool.first_buf();
  const TextBuffer& b = *pool.cur_buf();
  pool.set_cur_ptr(b.text() + doc_.header_length);
  if (b.at_end == 0 && doc_.header_length >= b.length) pool.next_buf();
  while (is_format_line()) skip_lines();
}

void Document::goto_end() {
  BufferPool& pool = r_.buffers;
  const TextBuffer* b = pool.cur_buf();
  if (b == nullptr || !docid_same(b->doc, doc_.ref)) {
    goto_top();
  } else if (b->start == 0 && index_in(*b, pool.cur_ptr()) < doc_.header_length) {
    pool.set_cur_ptr(b->text() + doc_.header_length);
  }
  if (is_at_end()) return;
  const std::int32_t from = static_cast<std::int32_t>(ptr_pos() - POS_BIAS);
  const BufferPool::KnownEnd known = pool.known_end();

  // Line by line from the line after the cursor: the first end line, else
  // the end of the last chunk. Format lines cannot be end lines, so passing
  // over them changes nothing here.
  for (;;) {
    const TextBuffer& chunk = *pool.cur_buf();
    const std::size_t next =
        std::min<std::size_t>(line_feed_from(chunk, index_in(chunk, pool.cur_ptr())) + 1, chunk.length);
    const std::size_t end_line = end_line_from(chunk, next);
    pool.set_cur_ptr(chunk.text() + end_line);
    if (end_line < chunk.length || chunk.at_end == 1) break;
    // No end line up to this chunk's end, and none from where an earlier
    // scan started up to the end it found: that end is this one too. Go
    // there directly, through the chunk starts that scan remembered.
    if (known.end >= chunk.end() && chunk.end() >= known.from) {
      pool.back_to(known.end - 1);
      const std::uint8_t* before = pos_ptr(known.end - 1 + POS_BIAS);
      pool.set_cur_ptr(before + 1);
      if (pool.cur_buf()->at_end == 0 && pool.cur_ptr() == pool.cur_buf()->text_end()) pool.next_buf();
      if (is_at_end()) break;
      continue;  // the text is not what it was: scan on from here
    }
    pool.next_buf();
    if (is_at_end()) break;
  }
  pool.note_end(from, static_cast<std::int32_t>(ptr_pos() - POS_BIAS));
}

TextPos Document::next_line(TextPos p) {
  if (p != 0) {
    r_.buffers.set_cur_ptr(pos_ptr(p));
    skip_lines();
  } else {
    goto_top();
  }
  return is_at_end() ? 0 : ptr_pos();
}

TextPos Document::raw_next_line(TextPos p) {
  if (p != 0) {
    r_.buffers.set_cur_ptr(pos_ptr(p));
    skip_line();
  } else {
    goto_top();
  }
  return is_at_end() ? 0 : ptr_pos();
}

TextPos Document::prev_line(TextPos p) {
  if (p != 0)
    r_.buffers.set_cur_ptr(pos_ptr(p));
  else
    goto_end();
  if (is_at_top()) return 0;
  back_line();
  return ptr_pos();
}

void Document::show_line(TextPos p) {
  const std::uint8_t* line = pos_ptr(p);
  if (line == nullptr) return;
  const TextBuffer& b = *r_.buffers.cur_buf();
  const std::size_t i = index_in(b, line);
  r_.screen.win_put_line(std::span<const std::uint8_t>(line, line_feed_from(b, i) - i + 1), p);
}

const std::uint8_t* Document::line_walk(const std::uint8_t* line, std::uint16_t& length) {
  BufferPool& pool = r_.buffers;
  if (line == nullptr) {
    goto_top();
  } else {
    const TextBuffer& b = *pool.cur_buf();
    const std::size_t past = std::min<std::size_t>(index_in(b, line) + length, b.length);
    pool.set_cur_ptr(b.text() + past);
    if (b.at_end == 0 && past >= b.length) pool.next_buf();
    if (is_at_end()) return nullptr;
  }
  const TextBuffer& b = *pool.cur_buf();
  const std::size_t i = index_in(b, pool.cur_ptr());
  length = static_cast<std::uint16_t>(line_feed_from(b, i) - i + 1);
  return pool.cur_ptr();
}

}  // namespace lumo
