// Setting a document up as the current one: its first chunk into the pool,
// its header into CurrentDoc. The header is parsed in place in the first
// chunk, and everything is checked before CurrentDoc changes, so a document
// that is refused leaves the current one as it was.
#include <algorithm>
#include <cstring>

#include "reader/reader.h"
#include "reader/service/text_helpers.h"
#include "reader/text/document.h"
#include "reader/text/document_header.h"

namespace lumo {

namespace {

constexpr std::string_view kUserFile = "norvale.usr";

bool all_zero(const DocId& d) {
  return std::all_of(d.bytes.begin(), d.bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The index just past the line that starts at i (its line feed included);
// npos when the line does not end within the chunk.
std::size_t past_line(std::span<const std::uint8_t> chunk, std::size_t i) {
  const auto lf = std::find(chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end(), LINE_FEED);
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
  if (r_.library.select_document(doc_.ref) == 0) r_.service.internal_error("document", 975, "internal error in setupdoc");
}

int Document::refuse(std::initializer_list<TextBuffer*> read) {
  for (TextBuffer* b : read)
    if (b != nullptr) r_.buffers.give_back(*b);
  reopen_current();
  return 0;
}

int Document::setupdoc(const DocId& id, int user_copy) {
  BufferPool& pool = r_.buffers;
  if (all_zero(id)) return 0;
  TextBuffer* b = pool.open_doc_buf(id);
  if (b == nullptr) return 0;
  DocId d = id;
  if (d.kind() == DOCID_PLAIN_FILE) return setup_plain_file(*b, d);

  DocumentRecord record;
  if (read_document_record(valid_text(*b), record) != HeaderFault::none) return refuse({b});

  // A library document the user keeps a copy of: the copy is set up instead;
  // when it cannot be opened, the library document itself.
  if (user_copy == 1 && docid_volume(d) != USER_VOLUME) {
    const std::uint32_t offset = r_.library.lookup_plain_name(kUserFile, record.name);
    // The copy is reached through volume 0; a library that configures no
    // openable volume 0 cannot show it, and shows its own document.
    if (offset != 0 && r_.library.volume_file_exists(USER_VOLUME)) {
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
    case HeaderFault::too_many_links: r_.service.internal_error("document", 943, "Too many links.");
    case HeaderFault::damaged: return refuse({b});
    case HeaderFault::none: break;
  }
  HeaderRest text;
  if (read_text_record(valid_text(*b), record.next_record, text) != HeaderFault::none) return refuse({b});
  if (own.link_record != 0) take_links(next, *b, own);

  switch (record.display) {
    case 'M': next.mode = MODE_MENU; break;
    case 'I':
      next.mode = MODE_INDEX;
      next.submode = 0;
      break;
    case 'L': next.mode = MODE_LIST; break;
    default: break;
  }

  // A document without links of its own takes over its parent's (only the
  // links: not its display letter, its text or its own parent).
  DocId parent;
  docid_make(parent, record.parent.data());
  if (next.link_count == 0 && docid_volume(parent) != 0) {
    TextBuffer* pb = pool.open_doc_buf(parent);
    if (pb == nullptr) r_.service.internal_error("document", 954, "Can't get parent document.");
    clear_links(next);
    DocumentRecord parent_record;
    HeaderRest parent_links;
    if (read_document_record(valid_text(*pb), parent_record) != HeaderFault::none) return refuse({pb, b});
    switch (read_link_record(valid_text(*pb), parent_record.next_record, parent_links)) {
      case HeaderFault::too_many_links: r_.service.internal_error("document", 968, "Too many links.");
      case HeaderFault::damaged: return refuse({pb, b});
      case HeaderFault::none: break;
    }
    if (parent_links.link_record != 0) take_links(next, *pb, parent_links);
    pool.adopt(*pb, parent);
    // The file layer has the parent open: make the document open again.
    TextBuffer* again = pool.open_doc_buf(d);
    if (again == nullptr) r_.service.internal_error("document", 975, "internal error in setupdoc");
    pool.adopt(*again, d);
  }

  cut_legend(next.legend);
  next.doc_width = text.doc_width;
  next.header_length = static_cast<std::uint16_t>(text.header_length);
  if (next.mode == MODE_TEXT && next.counted_links > 0) next.mode = MODE_MENU;

  // A vertical bar ends displayed lines only in a contents list.
  r_.video.set_bar_terminator(false);
  doc_ = next;
  commit_first_chunk(*b);
  return 1;
}

int Document::setup_plain_file(TextBuffer& b, const DocId& d) {
  // A file beginning with "|" is a contents list: its first line and the
  // format lines after it are its header, which must end within the chunk.
  const auto chunk = valid_text(b);
  const bool contents = !chunk.empty() && chunk[0] == '|';
  std::size_t header = 0;
  if (contents) {
    header = past_line(chunk, 0);
    while (header != std::string_view::npos && format_line_at(chunk, header)) header = past_line(chunk, header);
    if (header == std::string_view::npos) {
      if (b.at_end == 0) return refuse({&b});
      header = chunk.size();  // the last line has no line feed
    }
  }
  CurrentDoc next;
  next.ref = d;
  next.mode = contents ? MODE_INDEX : MODE_TEXT;
  next.submode = contents ? 1 : 0;
  next.header_length = static_cast<std::uint16_t>(header);
  r_.video.set_bar_terminator(contents);
  doc_ = next;
  commit_first_chunk(b);
  return 1;
}

void Document::commit_first_chunk(TextBuffer& b) {
  BufferPool& pool = r_.buffers;
  pool.adopt(b, doc_.ref);
  // Where the shown text begins, found once: the top of the text is asked
  // for at every step back.
  goto_top();
  top_pos_ = ptr_pos();
  if (pool.cur_buf() != &b) pool.first_buf();
  TextBuffer* first = pool.cur_buf();
  pool.set_current(first, first->text() + doc_.header_length);
}

}  // namespace lumo
