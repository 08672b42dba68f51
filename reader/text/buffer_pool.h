// The pool of four text buffers over the current document.
//
//   head <-> oldest <-> ... <-> newest <-> head     (circular, doubly linked)
//
// head.next is the least recently used buffer, head.prev the most recently
// used; a buffer used again moves to the newest end, and reuse takes the
// oldest. Every buffer holds one chunk of a document's fixed chunk chain, so a
// chunk is found again by its document and its start offset. The pool also
// owns the reading cursor: `cur_buf` and `cur_ptr`, a byte of its text.
#pragma once

#include <array>
#include <cstdint>

#include "reader/library/library.h"
#include "reader/service/docid.h"
#include "reader/service/service.h"
#include "reader/text/chunk_chain.h"
#include "reader/text/text_buffer.h"

namespace lumo {

class BufferPool {
 public:
  BufferPool(Library& library, Service& service) : library_(library), service_(service) {}
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // Creates the list head and the four buffers, before any document is read.
  void init();

  // The least recently used buffer that is not locked, taken out of the list.
  TextBuffer* get_buf();
  // Reads the chunk at the file layer's current position into b; its length.
  std::uint16_t read_buf(TextBuffer& b);

  // Make the first / next / previous chunk of the current document current.
  // cur_ptr goes to the chunk's first byte (first, next) or its last (prev).
  void first_buf();
  void next_buf();
  void prev_buf();
  // Makes the chunk that holds offset, or the nearest chunk before it whose
  // start is known, current, reading it if needed (cur_ptr at its start).
  // Forward steps from there reach the offset.
  void back_to(std::int32_t offset);
  // Reads the chunk that starts at `start`, a line start, and makes it
  // current (cur_ptr at its start), whatever chunks came before it.
  void read_chunk_at(std::int32_t start);
  // Makes a chunk that ends at `target`, a line start (or the document's
  // end, then `at_end`), current without reading from the document's top:
  // the whole lines before it that fit (cur_ptr at its last byte).
  void chunk_ending_at(std::int32_t target, bool at_end);

  // Opens the document and reads its first chunk into a buffer that is
  // neither linked nor labelled; nullptr when it cannot be opened.
  TextBuffer* open_doc_buf(const DocId& id);
  // Labels b as the given document's chunk and links it at the newest end.
  void adopt(TextBuffer& b, const DocId& doc);
  // Links b at the oldest end unlabelled, for a chunk that is not kept.
  void give_back(TextBuffer& b);

  // Keeps the current buffer out of reuse (out of the list) during a search.
  void pin_buf();
  // Links it back at the newest end.
  void unpin_buf();

  // The document the pool reads for: its set-up names it once it is current.
  void set_current_ref(const DocId& ref) { current_ref_ = ref; }

  TextBuffer* cur_buf() const { return cur_buf_; }
  const std::uint8_t* cur_ptr() const { return cur_ptr_; }
  void set_cur_ptr(const std::uint8_t* p) { cur_ptr_ = p; }
  void set_current(TextBuffer* b, const std::uint8_t* p) {
    cur_buf_ = b;
    cur_ptr_ = p;
  }

  // The newest buffer of the document that satisfies pred, moved to the
  // newest end; nullptr when none.
  template <class Pred>
  TextBuffer* find_newest(const DocId& doc, Pred pred) {
    for (BufferLinks* l = head_.prev; l != &head_; l = l->prev) {
      auto* b = static_cast<TextBuffer*>(l);
      if (docid_same(b->doc, doc) && pred(*b)) {
        make_newest(*b);
        return b;
      }
    }
    return nullptr;
  }
  void make_newest(TextBuffer& b);

  // Drops the chunk starts met in the document, whose text may have changed;
  // steps back then read from its top again.
  void forget_chunk_starts(const DocId& doc) { chain_.forget(doc); }

  // The end of the current document's readable text, as a scan from `from`
  // found it (the in-memory document, rebuilt by every search, is not kept).
  struct KnownEnd {
    std::int32_t from = -1;  // no end of text lies in [from, end)
    std::int32_t end = -1;   // -1: not known
  };
  void note_end(std::int32_t from, std::int32_t end) {
    if (current_ref().kind() != kDocidMemory) chain_.note_end(current_ref(), from, end);
  }
  // A scan found no line feed in [run, upto) of the current document, a
  // line starting at run: steps back within it need not look for its start.
  void note_run(std::int32_t run, std::int32_t upto) { chain_.note_run(current_ref(), run, upto); }
  KnownEnd known_end() const {
    const auto [from, end] = chain_.known_end(current_ref());
    return {from, end};
  }

  // For tests: the buffers from the oldest to the newest.
  template <class Fn>
  void for_each_oldest_first(Fn fn) const {
    for (const BufferLinks* l = head_.next; l != &head_; l = l->next) fn(*static_cast<const TextBuffer*>(l));
  }

 private:
  static void unlink(BufferLinks& b);
  void link_newest(BufferLinks& b);
  const DocId& current_ref() const { return current_ref_; }
  // Reads the chunk at `start` of the current document into a fresh buffer
  // and makes it current.
  TextBuffer& load_chunk(std::int32_t start);
  // The chunk ending at target read forward from the known chunk start
  // `from`; a chunk that passes target is cut there.
  TextBuffer& rescan(std::int32_t from, std::int32_t target);
  // Reads [from, from + count) of the current document into b's text; the
  // program stops on a read that fails or comes short.
  void read_exactly(TextBuffer& b, std::int32_t from, std::int32_t count);
  // Where the run of bytes without a line feed that holds byte `at` began.
  std::int32_t run_start(TextBuffer& scratch, std::int32_t at);
  void remember_chain(const TextBuffer& b);

  Library& library_;
  Service& service_;
  DocId current_ref_;
  BufferLinks head_;
  std::array<TextBuffer, NBUFS> buffers_{};
  bool built_ = false;
  TextBuffer* cur_buf_ = nullptr;
  const std::uint8_t* cur_ptr_ = nullptr;
  TextBuffer* pinned_ = nullptr;
  ChunkChain chain_;
};

}  // namespace lumo
