// Setting a document up as the current one: its first chunk into the pool,
// its header into CurrentDoc. The header is parsed in place in the first
// chunk, and everything is checked before CurrentDoc changes, so a document
// that is refused leaves the current one as it was.
#include "reader/text/document.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "reader/library/volume_format.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"
#include "reader/text/document_header.h"
#include "reader/text/text_end_scan.h"

namespace lumo {

namespace {

bool all_zero(const DocId& d) {
  return std::all_of(d.bytes.begin(), d.bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The index just past the line that starts at i (its line feed included);
// npos when the line does not end within the chunk.
std::size_t past_line(std::span<const std::uint8_t> chunk, std::size_t i) {
  const auto lf = std::find(chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end(), kLineFeed);
  return lf == chunk.end() ? std::string_view::npos : static_cast<std::size_t>(lf - chunk.begin()) + 1;
}

bool format_line_at(std::span<const std::uint8_t> chunk, std::size_t i) {
  return i + 1 < chunk.size() && chunk[i] == '.' && chunk[i + 1] == 'F';
}

// The links of a link record and the legend made of their labels.
void take_links(CurrentDoc& doc, const TextBuffer& b, const HeaderRest& rest) {
  const auto record = std::span<const std::uint8_t>(b.text() + rest.link_record, rest.link_record_size);
  doc.links.load(record);
  doc.link_record_offset = static_cast<std::uint16_t>(rest.link_record);
  doc.link_record_length = static_cast<std::uint16_t>(rest.link_record_size - 4);
  doc.link_count = get_be16(record.data() + 5);
  doc.counted_links = static_cast<std::int16_t>(doc.counted_links + append_labels(doc.links, doc.legend));
}

void clear_links(CurrentDoc& doc) {
  doc.links.clear();
  doc.link_record_offset = 0;
  doc.link_record_length = 0;
  doc.link_count = 0;
  doc.legend.clear();
  doc.counted_links = 0;
}

}  // namespace

std::span<const std::uint8_t> Document::valid_text(const TextBuffer& b) { return {b.text(), b.length}; }

void Document::reopen_current() {
  // The refused document's file is open now; the current one's reads must
  // reach its own file again.
  if (all_zero(doc_.ref)) return;
  if (!library_.select_document(doc_.ref)) service_.internal_error("document", 975, "internal error in setupdoc");
}

bool Document::refuse(std::initializer_list<TextBuffer*> read) {
  for (TextBuffer* b : read)
    if (b != nullptr) pool_.give_back(*b);
  reopen_current();
  return false;
}

bool Document::setupdoc(const DocId& id, bool user_copy) {
  BufferPool& pool = pool_;
  if (all_zero(id)) return false;
  TextBuffer* b = pool.open_doc_buf(id);
  if (b == nullptr) return false;
  DocId d = id;
  if (d.kind() == kDocidPlainFile) return setup_plain_file(*b, d);

  DocumentRecord record;
  if (read_document_record(valid_text(*b), record) != HeaderFault::none) return refuse({b});

  // A library document the user keeps a copy of: the copy is set up instead;
  // when it cannot be opened, the library document itself.
  if (user_copy == 1 && docid_volume(d) != USER_VOLUME) {
    const std::uint32_t offset = library_.lookup_plain_name(kUserFile, record.name);
    // The copy is reached through volume 0; a library that configures no
    // openable volume 0 cannot show it, and shows its own document.
    if (offset != 0 && library_.volume_file_exists(USER_VOLUME)) {
      const DocId copy = docid_for(USER_VOLUME, offset);
      if (TextBuffer* cb = pool.open_doc_buf(copy)) {
        pool.adopt(*b, d);  // the library document's first chunk stays in the pool
        b = cb;
        d = copy;
        if (read_document_record(valid_text(*b), record) != HeaderFault::none) return refuse({b});
      }
    }
  }

  CurrentDoc next;
  next.ref = d;
  next.submode = doc_.submode;
  HeaderRest own;
  switch (read_link_record(valid_text(*b), record.next_record, own)) {
    case HeaderFault::too_many_links:
      service_.internal_error("document", 943, "Too many links.");
    case HeaderFault::damaged:
      return refuse({b});
    case HeaderFault::none:
      break;
  }
  HeaderRest text;
  if (read_text_record(valid_text(*b), record.next_record, text) != HeaderFault::none) return refuse({b});
  if (own.link_record != 0) take_links(next, *b, own);

  switch (record.display) {
    case 'M':
      next.mode = MODE_MENU;
      break;
    case 'I':
      next.mode = MODE_INDEX;
      next.submode = 0;
      break;
    case 'L':
      next.mode = MODE_LIST;
      break;
    default:
      break;
  }

  // A document without links of its own takes over its parent's (only the
  // links: not its display letter, its text or its own parent).
  DocId parent;
  docid_make(parent, record.parent.data());
  if (next.link_count == 0 && docid_volume(parent) != 0) {
    TextBuffer* pb = pool.open_doc_buf(parent);
    if (pb == nullptr) service_.internal_error("document", 954, "Can't get parent document.");
    clear_links(next);
    DocumentRecord parent_record;
    HeaderRest parent_links;
    if (read_document_record(valid_text(*pb), parent_record) != HeaderFault::none) return refuse({pb, b});
    switch (read_link_record(valid_text(*pb), parent_record.next_record, parent_links)) {
      case HeaderFault::too_many_links:
        service_.internal_error("document", 968, "Too many links.");
      case HeaderFault::damaged:
        return refuse({pb, b});
      case HeaderFault::none:
        break;
    }
    if (parent_links.link_record != 0) take_links(next, *pb, parent_links);
    pool.adopt(*pb, parent);
    // The file layer has the parent open: make the document open again.
    TextBuffer* again = pool.open_doc_buf(d);
    if (again == nullptr) service_.internal_error("document", 975, "internal error in setupdoc");
    pool.adopt(*again, d);
  }

  cut_legend(next.legend);
  next.doc_width = text.doc_width;
  next.header_length = static_cast<std::uint16_t>(text.header_length);
  if (next.mode == MODE_TEXT && next.counted_links > 0) next.mode = MODE_MENU;

  // A vertical bar ends displayed lines only in a contents list.
  display_.set_bar_terminator(false);
  doc_ = next;
  pool_.set_current_ref(doc_.ref);
  commit_first_chunk(*b);
  return true;
}

bool Document::setup_plain_file(TextBuffer& b, const DocId& d) {
  // A file beginning with "|" is a contents list: its first line and the
  // format lines after it are its header, which must end within the chunk.
  const auto chunk = valid_text(b);
  const bool contents = !chunk.empty() && chunk[0] == '|';
  std::size_t header = 0;
  if (contents) {
    header = past_line(chunk, 0);
    while (header != std::string_view::npos && format_line_at(chunk, header)) header = past_line(chunk, header);
    if (header == std::string_view::npos) {
      if (!b.at_end) return refuse({&b});
      header = chunk.size();  // the last line has no line feed
    }
  }
  CurrentDoc next;
  next.ref = d;
  next.mode = contents ? MODE_INDEX : MODE_TEXT;
  next.submode = contents ? 1 : 0;
  next.header_length = static_cast<std::uint16_t>(header);
  display_.set_bar_terminator(contents);
  doc_ = next;
  pool_.set_current_ref(doc_.ref);
  commit_first_chunk(b);
  return true;
}

void Document::commit_first_chunk(TextBuffer& b) {
  BufferPool& pool = pool_;
  pool.adopt(b, doc_.ref);
  // Where the shown text begins, found once: the top of the text is asked
  // for at every step back.
  goto_top();
  top_pos_ = ptr_pos();
  if (pool.cur_buf() != &b) pool.first_buf();
  TextBuffer* first = pool.cur_buf();
  pool.set_current(first, first->text() + doc_.header_length);
}

// Lines over the chunks of the pool: TextPos values, the line steps and the
// reading cursor. Every scan stops at a line feed; the line feeds that frame
// each chunk's valid text keep the scans inside the buffer.

namespace {

std::size_t index_in(const TextBuffer& b, const std::uint8_t* p) { return static_cast<std::size_t>(p - b.text()); }

// The index of the first line feed at or after i; the closing line feed at
// `length` when there is none before it.
std::size_t line_feed_from(const TextBuffer& b, std::size_t i) {
  if (i >= b.length) return b.length;
  const void* lf = std::memchr(b.text() + i, kLineFeed, b.length - i);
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
      if ((t[at - 1] == '.' || t[at - 1] == '/') && t[at - 2] == kLineFeed) {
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
  BufferPool& pool = pool_;
  const std::int32_t off = p - POS_BIAS;
  if (TextBuffer* b = pool.find_newest(doc_.ref, [off](const TextBuffer& t) { return t.holds(off); })) {
    pool.set_current(b, b->text());
    return b->text() + (off - b->start);
  }
  // Nothing comes before the first chunk.
  if (off < 0) service_.internal_error("document", 207, "prev_buf:cannot back up");
  const TextBuffer* cur = pool.cur_buf();
  if (cur == nullptr || !docid_same(cur->doc, doc_.ref)) pool.first_buf();
  if (off < pool.cur_buf()->start) pool.back_to(off);
  while (pool.cur_buf()->end() <= off) pool.next_buf();
  return pool.cur_buf()->text() + (off - pool.cur_buf()->start);
}

TextPos Document::ptr_pos() const {
  const TextBuffer& b = *pool_.cur_buf();
  return static_cast<TextPos>(index_in(b, pool_.cur_ptr())) + b.start + POS_BIAS;
}

bool Document::is_format_line() const {
  const std::uint8_t* p = pool_.cur_ptr();
  return p[0] == '.' && p[1] == 'F';
}

void Document::skip_line() {
  BufferPool& pool = pool_;
  const TextBuffer& b = *pool.cur_buf();
  const std::size_t past = std::min<std::size_t>(line_feed_from(b, index_in(b, pool.cur_ptr())) + 1, b.length);
  pool.set_cur_ptr(b.text() + past);
  if (!b.at_end && past == b.length) pool.next_buf();
}

void Document::skip_lines() {
  skip_line();
  while (is_format_line()) skip_line();
}

void Document::back_line() {
  BufferPool& pool = pool_;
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
    while (start > 0 && b.text()[start - 1] != kLineFeed) --start;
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
  const TextBuffer& b = *pool_.cur_buf();
  const std::uint8_t* p = pool_.cur_ptr();
  if (b.at_end && index_in(b, p) >= b.length) return true;
  return end_line_at(p);
}

void Document::goto_top() {
  BufferPool& pool = pool_;
  pool.first_buf();
  const TextBuffer& b = *pool.cur_buf();
  pool.set_cur_ptr(b.text() + doc_.header_length);
  if (!b.at_end && doc_.header_length >= b.length) pool.next_buf();
  while (is_format_line()) skip_lines();
}

void Document::goto_end() {
  BufferPool& pool = pool_;
  const TextBuffer* b = pool.cur_buf();
  if (b == nullptr || !docid_same(b->doc, doc_.ref)) {
    goto_top();
  } else if (b->start == 0 && index_in(*b, pool.cur_ptr()) < doc_.header_length) {
    pool.set_cur_ptr(b->text() + doc_.header_length);
  }
  if (is_at_end()) return;
  const std::int32_t from = static_cast<std::int32_t>(ptr_pos() - POS_BIAS);
  const BufferPool::KnownEnd known = pool.known_end();
  bool scanned = false;  // the rest of the text was scanned, or that was not worth it

  // Line by line from the line after the cursor: the first end line, else
  // the end of the last chunk. Format lines cannot be end lines, so passing
  // over them changes nothing here.
  for (;;) {
    const TextBuffer& chunk = *pool.cur_buf();
    const std::size_t next =
        std::min<std::size_t>(line_feed_from(chunk, index_in(chunk, pool.cur_ptr())) + 1, chunk.length);
    const std::size_t end_line = end_line_from(chunk, next);
    pool.set_cur_ptr(chunk.text() + end_line);
    if (end_line < chunk.length || chunk.at_end) break;
    // No end line up to this chunk's end, and none from where an earlier
    // scan started up to the end it found: that end is this one too. Go
    // there directly, through the chunk starts that scan remembered.
    if (known.end >= chunk.end() && chunk.end() >= known.from) {
      pool.back_to(known.end - 1);
      const std::uint8_t* before = pos_ptr(known.end - 1 + POS_BIAS);
      pool.set_cur_ptr(before + 1);
      if (!pool.cur_buf()->at_end && pool.cur_ptr() == pool.cur_buf()->text_end()) pool.next_buf();
      if (is_at_end()) break;
      continue;  // the text is not what it was: scan on from here
    }
    if (!scanned) {
      scanned = true;
      if (jump_to_scanned_end(chunk)) break;
    }
    pool.next_buf();
    if (is_at_end()) break;
  }
  pool.note_end(from, static_cast<std::int32_t>(ptr_pos() - POS_BIAS));
}

bool Document::jump_to_scanned_end(const TextBuffer& chunk) {
  FileLayer& layer = library_.file_layer();
  if (layer.document_in_memory() || !layer.document_open() || layer.doc_length() <= 0) return false;
  const std::int64_t from = chunk.end();
  const std::int64_t length = layer.doc_length();
  if (length - from < std::max<std::int64_t>(end_scan_threshold_, kJumpMargin)) return false;
  // A chunk cut at its last line feed ends a line; one without any lies in
  // a run as long as itself, whose cuts fall a chunk's size apart.
  const std::int64_t run = chunk.text()[chunk.length - 1] == kLineFeed ? from : chunk.start;
  const auto end = TextEndScan::find(layer.document_file(), {layer.packed(), layer.doc_start(), length}, from, run);
  if (!end) return false;
  BufferPool& pool = pool_;
  const auto at = static_cast<std::int32_t>(end->at);
  if (end->run >= 0) pool.note_run(static_cast<std::int32_t>(end->run), at - 1);
  if (end->at == length) {
    pool.chunk_ending_at(at, true);
    pool.set_cur_ptr(pool.cur_buf()->text_end());
  } else {
    pool.read_chunk_at(at);
  }
  return true;
}

TextPos Document::next_line(TextPos p) {
  if (p != 0) {
    pool_.set_cur_ptr(pos_ptr(p));
    skip_lines();
  } else {
    goto_top();
  }
  return is_at_end() ? 0 : ptr_pos();
}

TextPos Document::raw_next_line(TextPos p) {
  if (p != 0) {
    pool_.set_cur_ptr(pos_ptr(p));
    skip_line();
  } else {
    goto_top();
  }
  return is_at_end() ? 0 : ptr_pos();
}

TextPos Document::last_line_without(TextPos p, std::uint8_t a, std::uint8_t b) {
  const std::uint8_t* line = pos_ptr(p);
  if (line == nullptr) return p;
  const TextBuffer& chunk = *pool_.cur_buf();
  const std::uint8_t* t = chunk.text();
  const std::size_t after = line_feed_from(chunk, index_in(chunk, line)) + 1;
  if (after >= chunk.length) return p;
  // The first line after p's that holds a or b; the chunk's end when none.
  std::size_t limit = chunk.length;
  for (const std::uint8_t byte : {a, b}) {
    if (const void* hit = std::memchr(t + after, byte, limit - after)) {
      const std::size_t at = index_in(chunk, static_cast<const std::uint8_t*>(hit));
      const void* lf = memrchr(t + after, kLineFeed, at - after);
      limit = lf == nullptr ? after : index_in(chunk, static_cast<const std::uint8_t*>(lf)) + 1;
    }
  }
  if (limit == after) return p;  // the very next line may hold it
  // The walk would stop at an end line before that line.
  if (end_line_from(chunk, after) < limit) return p;
  // The start of the last line before the limit (the line feed at limit - 1 ends it).
  const void* lf = memrchr(t + after, kLineFeed, limit - 1 - after);
  const std::size_t last = lf == nullptr ? after : index_in(chunk, static_cast<const std::uint8_t*>(lf)) + 1;
  return static_cast<TextPos>(last) + chunk.start + POS_BIAS;
}

TextPos Document::prev_line(TextPos p) {
  if (p != 0)
    pool_.set_cur_ptr(pos_ptr(p));
  else
    goto_end();
  if (is_at_top()) return 0;
  back_line();
  return ptr_pos();
}

std::span<const std::uint8_t> Document::line_at(TextPos p) {
  const std::uint8_t* line = pos_ptr(p);
  if (line == nullptr) return {};
  const TextBuffer& b = *pool_.cur_buf();
  const std::size_t i = index_in(b, line);
  return {line, line_feed_from(b, i) - i + 1};
}

const std::uint8_t* Document::line_walk(const std::uint8_t* line, std::uint16_t& length) {
  BufferPool& pool = pool_;
  if (line == nullptr) {
    goto_top();
  } else {
    const TextBuffer& b = *pool.cur_buf();
    const std::size_t past = std::min<std::size_t>(index_in(b, line) + length, b.length);
    pool.set_cur_ptr(b.text() + past);
    if (!b.at_end && past >= b.length) pool.next_buf();
    if (is_at_end()) return nullptr;
  }
  const TextBuffer& b = *pool.cur_buf();
  const std::size_t i = index_in(b, pool.cur_ptr());
  length = static_cast<std::uint16_t>(line_feed_from(b, i) - i + 1);
  return pool.cur_ptr();
}

// Links of the current document.

LinkHandle Document::find_link(std::string_view text) const { return has_links() ? doc_.links.find_link(text) : 0; }

LinkHandle Document::next_link(LinkHandle h) const { return has_links() ? doc_.links.next_link(h) : 0; }

LinkHandle Document::prev_link(LinkHandle h) const { return has_links() ? doc_.links.prev_link(h) : 0; }

std::string_view Document::link_label(LinkHandle h) const {
  return has_links() ? doc_.links.link_label(h) : std::string_view{};
}

bool Document::is_key_link(std::string_view label) const { return has_links() && find_link(label) != 0; }

}  // namespace lumo
