// The chunk boundaries already met, per document.
//
// A document's chunks form one fixed chain: the first starts at 0 and each
// further one where the one before it ended. Only a forward read from a known
// start can find the next start, so stepping back to a chunk that has left the
// pool would mean rereading the document from its top. Remembering every start
// met (four bytes per chunk) lets the step back read from the nearest known
// start below instead; for a document walked once, that is the wanted chunk.
//
// The end of the readable text found by a scan is remembered as well, while
// the document stays open: the same chain of chunks always ends the text at
// the same place, so a second jump to the end need not read it again.
//
// Only the documents read most recently are remembered.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "reader/service/docid.h"

namespace lumo {

class ChunkChain {
 public:
  static constexpr std::size_t kDocuments = 8;

  // Records that a chunk of the document begins at `start`.
  void note(const DocId& doc, std::int32_t start);
  // The largest start below `offset` met in the document; 0 when none.
  std::int32_t start_before(const DocId& doc, std::int32_t offset) const;
  // Drops what is known of the document (its text may have changed).
  void forget(const DocId& doc);

  // Records that a scan from offset `from` found the end of the readable
  // text at offset `end`, with no end of text between them.
  void note_end(const DocId& doc, std::int32_t from, std::int32_t end);
  // Where the scan that found the end started, and the end: no end of text
  // lies between them. {-1, -1} when not known.
  std::pair<std::int32_t, std::int32_t> known_end(const DocId& doc) const;
  // Drops the end found in the document: it is opened anew, and a plain
  // file may have been changed since.
  void forget_end(const DocId& doc);

  // Records that no line feed lies in [run, upto) and that a line (or the
  // run of bytes without a line feed that a long line is) starts at run, as
  // a scan of the text found.
  void note_run(const DocId& doc, std::int32_t run, std::int32_t upto);
  // Where the run holding byte `at` starts when a noted run holds it; -1 when not known.
  std::int32_t known_run(const DocId& doc, std::int32_t at) const;

 private:
  struct Chain {
    DocId doc;
    std::vector<std::int32_t> starts;  // ascending, without 0
    std::uint64_t used = 0;            // the use counter when last noted
    std::int32_t end_from = -1;        // no end of text lies in [end_from, end)
    std::int32_t end = -1;
    std::int32_t run = -1;             // no line feed lies in [run, run_upto)
    std::int32_t run_upto = -1;
  };
  Chain& chain_of(const DocId& doc);
  const Chain* find(const DocId& doc) const;

  std::array<Chain, kDocuments> chains_{};
  std::uint64_t uses_ = 0;
};

}  // namespace lumo
