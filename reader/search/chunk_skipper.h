// A search's line walk through the current document, that passes over the
// chunks a ScanAhead finds without a mark instead of reading them through
// the buffer pool. next(p) gives what Document::next_line(p) gives when no
// line between them holds the pattern or ends the text; the pool then holds
// the chunk of the line returned and the few before it, and knows where a
// chunk begins every ScanAhead::kLandmarkChunks, so that stepping back from
// there stays quick.
//
//   ChunkSkipper skip(document, pool, library, folded, ScanAhead::Compare::f7, table, tuning);
//   for (TextPos p = document.next_line(start); p != 0; p = skip.next(p))
//     if (holds(p)) ...
//
// The walk goes on alone for its first tuning.min_walked bytes, so that a
// hit near its start costs no threads; documents in memory are never read
// ahead.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reader/library/library.h"
#include "reader/search/scan_ahead.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

class ChunkSkipper {
 public:
  ChunkSkipper(Document& document, BufferPool& pool, Library& library, std::string folded_pattern,
               ScanAhead::Compare compare, const std::array<std::uint8_t, 256>& compared,
               const ScanAhead::Tuning& tuning);
  ~ChunkSkipper();

  // The line after p (which the walk has looked at), past the chunks that
  // hold no mark; 0 at the end of the text.
  TextPos next(TextPos p);

  // The current document's file, opened again for a look-ahead from the end
  // of `chunk`; nullopt when this document is not read ahead (in memory, or
  // less than tuning.min_left after the chunk). Opening it sets the file
  // layer up for that file: the open document's state is put back, its
  // caches emptied.
  static std::optional<ScanAhead::Source> look_ahead_source(Document& document, Library& library,
                                                            const TextBuffer& chunk, const ScanAhead::Tuning& tuning);
  // Makes the current document's chunk that starts at `start` current,
  // reading it if the pool does not hold it.
  static TextBuffer& load_chunk(Document& document, BufferPool& pool, Library& library, std::int32_t start);

 private:
  // Starts the look-ahead from the chunk that p's line ends; false when
  // this document is not read ahead.
  bool start(const TextBuffer& chunk);
  TextBuffer& load_chunk(std::int32_t start) { return load_chunk(document_, pool_, library_, start); }
  // The first line of the walk in the chunk at `stop`, as next_line gives
  // it after the line that ends the chunk before.
  TextPos resume_at(std::int32_t stop);

  Document& document_;
  BufferPool& pool_;
  Library& library_;
  std::string pattern_;
  ScanAhead::Compare compare_;
  const std::array<std::uint8_t, 256>& compared_;
  ScanAhead::Tuning tuning_;
  TextPos first_ = 0;
  bool given_up_ = false;
  std::unique_ptr<ScanAhead> ahead_;
};

}  // namespace lumo
