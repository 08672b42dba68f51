// Finds where a document's readable text ends (its first end line, else its
// last byte) by reading the document's bytes straight from its file, the
// decoding and the scanning spread over several threads.
//
// A line as the window shows it starts after a line feed, or, inside a run
// of more than a buffer's worth of bytes without one, every 4096 bytes from
// the run's start: the buffers cut such a run there whatever chunk they
// began at. So whether a byte starts a line is a matter of the bytes before
// it alone, and the text can be cut into pieces scanned on their own: each
// piece reports its line feeds and its end marks, and the pieces are joined
// in document order, the first end line winning.
//
// The file is read on the calling thread only (the document's own file,
// always sought before a read); the threads get the bytes read. Packed
// records are checked as the file layer checks them; a piece that cannot be
// read or fails a check makes the answer unknown, and the caller then walks
// the text forward, which meets the fault exactly where it always did.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace lumo {

class TextEndScan {
 public:
  struct Document {
    bool packed = false;          // a packed volume: the bytes are chunk records
    std::int64_t start = 0;       // logical position of the document's first byte in the file
    std::int64_t length = 0;      // its length in bytes
  };

  // At most this many threads scan at once.
  static constexpr unsigned kMaxThreads = 6;

  // The offset of the first end line at or after `from`, else the
  // document's length, with the start of the line before it; nothing when a part could not be read or checked, or
  // the text is too unusual to be sure of. `from` starts a line, and
  // `run_start` is where the run of bytes without a line feed that holds
  // `from` began (`from` itself after a line feed).
  struct End {
    std::int64_t at = 0;   // the end line's first byte, or the length
    std::int64_t run = 0;  // where the line (or the run without line feeds) that holds the byte before starts
  };
  static std::optional<End> find(InputFile& file, const Document& doc, std::int64_t from, std::int64_t run_start);
};

}  // namespace lumo
