// The current document: its set-up from the header, its lines, its links and
// functions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "reader/library/library.h"
#include "reader/service/docid.h"
#include "reader/service/service.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/current_doc.h"
#include "reader/text/text_display.h"
#include "reader/text/text_position.h"

namespace lumo {

struct TextBuffer;
struct DocumentRecord;
struct HeaderRest;

class Document {
 public:
  Document(BufferPool& pool, Library& library, Service& service, TextDisplay& display)
      : pool_(pool), library_(library), service_(service), display_(display) {}

  // Set-up.
  // True when the document is now current; false when it was refused (an all-zero
  // docid, a file that cannot be opened, a damaged header), the current
  // document then left as it was.
  bool setupdoc(const DocId& id, bool user_copy);

  const CurrentDoc& current() const { return doc_; }
  const DocId& ref() const { return doc_.ref; }
  DisplayMode mode() const { return doc_.mode; }
  void set_mode(DisplayMode mode) { doc_.mode = mode; }
  std::int16_t submode() const { return doc_.submode; }
  void set_submode(std::int16_t submode) { doc_.submode = submode; }
  std::uint16_t header_length() const { return doc_.header_length; }
  std::uint16_t doc_width() const { return doc_.doc_width; }
  std::string_view legend() const { return doc_.legend.view(); }
  std::int16_t counted_links() const { return doc_.counted_links; }
  bool is_plain_file() const { return doc_.ref.kind() == kDocidPlainFile; }
  bool is_text() const { return doc_.mode == MODE_TEXT; }
  bool is_menu() const { return doc_.mode == MODE_MENU; }
  bool is_index() const { return doc_.mode == MODE_INDEX; }
  bool is_list() const { return doc_.mode == MODE_LIST; }
  bool is_index_or_list() const { return is_index() || is_list(); }
  bool is_contents_list() const { return is_index() && doc_.submode == 1; }

  // Lines.
  // The byte of the position in the pool (its chunk becomes current), or
  // nullptr for 0.
  const std::uint8_t* pos_ptr(TextPos p);
  TextPos ptr_pos() const;
  TextPos next_line(TextPos p);
  TextPos prev_line(TextPos p);
  TextPos raw_next_line(TextPos p);
  // Where a walk by next_line from p may go on from without missing a line
  // that holds byte a or b, or an end line: the start of the last line
  // before the first line of p's chunk after p's that holds a or b (or
  // before the chunk's end), when no end line comes first; else p itself.
  // next_line from there gives what next_line from p would give after
  // passing the lines between. Lets a search pass over the lines that cannot
  // hold its rarest character at memchr's speed.
  TextPos last_line_without(TextPos p, std::uint8_t a, std::uint8_t b);
  // The bytes of the line up to and including its line feed; empty for 0.
  std::span<const std::uint8_t> line_at(TextPos p);
  // The line after `line` (of `length` bytes), or the first shown line for
  // nullptr; nullptr at the end of the text. length becomes the returned
  // line's length, its line feed included.
  const std::uint8_t* line_walk(const std::uint8_t* line, std::uint16_t& length);

  bool is_format_line() const;
  void skip_line();
  void skip_lines();
  void back_line();
  bool is_at_top();
  bool is_at_end() const;
  void goto_top();
  void goto_end();
  // The text after this many bytes (past the first chunk) is scanned for its
  // end on several threads rather than walked; less is walked.
  void set_end_scan_threshold(std::int64_t bytes) { end_scan_threshold_ = bytes; }
  static constexpr std::int64_t kDefaultEndScanThreshold = 1 << 20;

  // Links.
  LinkHandle find_link(std::string_view text) const;
  LinkHandle next_link(LinkHandle h) const;
  LinkHandle prev_link(LinkHandle h) const;
  std::string_view link_label(LinkHandle h) const;
  bool has_links() const { return doc_.link_record_offset != 0; }
  bool is_key_link(std::string_view label) const;

 private:
  // The chunk's valid bytes.
  static std::span<const std::uint8_t> valid_text(const TextBuffer& b);
  bool setup_plain_file(TextBuffer& b, const DocId& d);
  // Makes b, the first chunk of the document now in doc_, current at the
  // first text line.
  void commit_first_chunk(TextBuffer& b);
  // Gives the chunks read back to the pool and puts the current document's
  // file back into the file layer; result 0.
  bool refuse(std::initializer_list<TextBuffer*> read);
  void reopen_current();
  // goto_end past the chunk it is in: scans the rest of the text and makes
  // the end found current, the chunks before it left unread; false when the
  // text is short, in memory, or could not be scanned (walk it then).
  bool jump_to_scanned_end(const TextBuffer& chunk);
  // The reads that build the last lines from the end must not reach back
  // before the chunk the scan started after.
  static constexpr std::int64_t kJumpMargin = 3 * static_cast<std::int64_t>(TEXT_AREA);

  BufferPool& pool_;
  Library& library_;
  Service& service_;
  TextDisplay& display_;
  CurrentDoc doc_;
  TextPos top_pos_ = 0;  // the first shown line, 0 until found
  std::int64_t end_scan_threshold_ = kDefaultEndScanThreshold;
};

}  // namespace lumo
