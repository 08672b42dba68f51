#include "reader/search/index_pass.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "reader/search/chunk_skipper.h"
#include "reader/search/pattern_match.h"

namespace lumo {

std::uint8_t IndexPass::line_code(const std::uint8_t* line, std::size_t length) {
  // As the line walk tells an end line: "." or "/" and then "Q" or "q".
  if ((line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q')) return kEndLine;
  const std::span<const std::uint8_t> bytes(line, length);
  if (!is_outline_line(bytes)) return kNotOutline;
  return static_cast<std::uint8_t>(outline_level(bytes));
}

IndexFilter::Feed IndexPass::run(IndexFilter& filter, std::string_view folded_pattern) {
  // No line holds an empty pattern, but nothing is gained reading ahead for one.
  bool tried = folded_pattern.empty();
  std::uint16_t length = 0;
  for (const std::uint8_t* line = document_.line_walk(nullptr, length); line != nullptr;) {
    const IndexFilter::Feed fed = filter.feed(std::span<const std::uint8_t>(line, length), folded_pattern);
    if (fed != IndexFilter::Feed::kGoOn) return fed;
    // Only the line that ends a chunk at its line feed hands over, once a pass.
    const TextBuffer& chunk = *pool_.cur_buf();
    if (!tried && !chunk.at_end && line + length == chunk.text_end() && chunk.end() >= tuning_.min_walked) {
      tried = true;
      if (auto source = ChunkSkipper::look_ahead_source(document_, library_, chunk, tuning_)) {
        const std::int32_t doc_length = source->doc_length;
        // Marks where the pattern may start as line_has_pattern compares it,
        // every byte through the fold table (it finds fewer: a hit's first
        // byte must also be one that | 0x20 gives the first character).
        ScanAhead ahead(std::move(*source), std::string(folded_pattern), ScanAhead::Compare::shown_text,
                        fold_table(), chunk.start, std::span<const std::uint8_t>(chunk.text(), chunk.length),
                        tuning_, &line_code);
        const AheadEnd end = feed_ahead(ahead, doc_length, chunk.end(), filter, folded_pattern);
        if (end.over) return end.fed;
        line = resume_at(end.resume, length);
        continue;
      }
    }
    line = document_.line_walk(line, length);
  }
  return IndexFilter::Feed::kGoOn;
}

IndexPass::AheadEnd IndexPass::feed_ahead(ScanAhead& ahead, std::int32_t doc_length, std::int32_t start,
                                          IndexFilter& filter, std::string_view folded_pattern) {
  constexpr auto kChunk = static_cast<std::int32_t>(kChunkMax);
  const auto through_pool = [](std::int32_t at) { return AheadEnd{.over = false, .resume = at}; };
  std::int32_t s = start;  // the start of the pool's chunk the walk is in
  for (;;) {
    // The index's last chunk is the pool's (it holds the rest of the text).
    if (doc_length - s <= kChunk) return through_pool(s);
    const std::optional<ScanAhead::LineView> view = ahead.lines_at(s);
    if (!view) return through_pool(s);
    const std::span<const std::int32_t> starts = view->starts;
    auto i = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), s) - starts.begin());
    for (; s < view->own_end; ) {
      if (doc_length - s <= kChunk) return through_pool(s);
      // The chunk the pool reads at s ends after its last line feed within
      // kChunk bytes: its lines are those that end by then.
      const std::int32_t limit = s + kChunk;
      std::int32_t p = s;
      for (;;) {
        // Only a chunk's first line may start at the block's first byte, unlisted.
        const bool listed = i < starts.size() && starts[i] == p;
        const std::size_t after = listed ? i + 1 : i;
        if (after >= starts.size()) return through_pool(s);
        const std::int32_t next = starts[after];
        if (next > limit) {
          if (p == s) return through_pool(s);  // longer than a chunk: the pool cuts it
          break;                               // p begins the next chunk
        }
        const std::uint8_t* bytes = view->text + (p - view->base);
        const auto size = static_cast<std::size_t>(next - p);
        const std::uint8_t code = listed ? view->codes[i] : line_code(bytes, size) | ScanAhead::kMarked;
        if ((code & kEndLine) != 0) return AheadEnd{.over = true};
        const int level = code & 0x0F;
        if (level != kNotOutline) {
          const std::span<const std::uint8_t> line(bytes, size);
          const IndexFilter::Feed fed =
              (code & ScanAhead::kMarked) != 0 ? filter.feed(line, folded_pattern) : filter.pass(line, level);
          if (fed != IndexFilter::Feed::kGoOn) return AheadEnd{.over = true, .fed = fed};
        }
        i = after;
        p = next;
      }
      s = p;
    }
  }
}

const std::uint8_t* IndexPass::resume_at(std::int32_t start, std::uint16_t& length) {
  const TextBuffer& b = ChunkSkipper::load_chunk(document_, pool_, library_, start);
  // As line_walk arrives at a chunk's first line.
  if (document_.is_at_end()) return nullptr;
  const void* lf = std::memchr(b.text(), '\n', b.length);
  const std::size_t end = lf == nullptr ? b.length : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - b.text());
  length = static_cast<std::uint16_t>(end + 1);
  return b.text();
}

}  // namespace lumo
