// The index search's one pass over the current index: every line the line
// walk gives, from the first shown line to the end line or the end of the
// text, fed to the outline filter in order.
//
// Far from the index's start the lines come from a ScanAhead, whose workers
// decode the chunks ahead, list their lines with a code each (outline level,
// not an outline line, end line) and mark the lines that may hold the
// pattern. The pass then follows the buffer pool's chunks over those lines
// without reading them through the pool, and gives the filter the lines
// that cannot hold the pattern without a search of their bytes
// (IndexFilter::pass): the filter sees the same lines, in the same order,
// with the same bytes, as the walk through the pool gives it.
//
// Where the look-ahead cannot go on (a block that does not read or decode,
// a line longer than a chunk, which the pool cuts into pieces, the index's
// last chunk) the pass reads on through the pool from the start of the
// chunk it is in, as the walk would have read that chunk.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/library/library.h"
#include "reader/search/index_filter.h"
#include "reader/search/scan_ahead.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"

namespace lumo {

class IndexPass {
 public:
  IndexPass(Document& document, BufferPool& pool, Library& library, const ScanAhead::Tuning& tuning)
      : document_(document), pool_(pool), library_(library), tuning_(tuning) {}

  // Feeds the lines to the filter (already begun) until the end of the
  // index or a result other than kGoOn, which is returned.
  IndexFilter::Feed run(IndexFilter& filter, std::string_view folded_pattern);

  // A line's code as the look-ahead lists it: its outline level, or one of these.
  static constexpr std::uint8_t kNotOutline = 0x0F;
  static constexpr std::uint8_t kEndLine = 0x10;
  static std::uint8_t line_code(const std::uint8_t* line, std::size_t length);
  // The runs of a block's lines that the pass may give the filter by the
  // lines still open at their ends (IndexFilter::takes_run): from a level-0
  // entry that holds no mark, over the lines after it that hold none, are
  // no end line and no longer than a chunk, within the block's own chunks.
  // For each: its first line's index, the index of the line after it, the
  // most bytes of the run ahead of one of its lines and with it, the count
  // of open lines and their indexes, lowest level first.
  static void list_runs(const ScanAhead::LineView& lines, std::vector<std::int32_t>& runs);

 private:
  // How the lines read ahead ended: the pass is over (an end line, or the
  // filter's result), or it goes on through the pool at a chunk start.
  struct AheadEnd {
    bool over = false;
    IndexFilter::Feed fed = IndexFilter::Feed::kGoOn;
    std::int32_t resume = 0;
  };
  // Feeds the lines from the chunk that starts at `start` on.
  AheadEnd feed_ahead(ScanAhead& ahead, std::int32_t doc_length, std::int32_t start, IndexFilter& filter,
                      std::string_view folded_pattern);
  // Makes the chunk at `start` current as the walk arrives there; its first
  // line and its length, or nullptr at the end of the text.
  const std::uint8_t* resume_at(std::int32_t start, std::uint16_t& length);

  Document& document_;
  BufferPool& pool_;
  Library& library_;
  ScanAhead::Tuning tuning_;
};

}  // namespace lumo
