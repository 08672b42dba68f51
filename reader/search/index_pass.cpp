#include "reader/search/index_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "reader/search/chunk_skipper.h"
#include "reader/search/pattern_match.h"

namespace lumo {

std::uint8_t IndexPass::line_code(const std::uint8_t* line, std::size_t length) {
  // As the line walk tells an end line: "." or "/" and then "Q" or "q".
  if (length >= 2 && (line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q')) return kEndLine;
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
                        tuning_, &line_code, &list_runs);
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

void IndexPass::list_runs(const ScanAhead::LineView& lines, std::vector<std::int32_t>& runs) {
  constexpr auto kChunk = static_cast<std::int32_t>(kChunkMax);
  const std::span<const std::int32_t> starts = lines.starts;
  struct Open {
    int level;
    std::int32_t length;
    std::int32_t index;
  };
  std::array<Open, kMaxOutlineLevel + 1> open{};
  const auto whole = [&](std::size_t j) { return j + 1 < starts.size() && starts[j] < lines.own_end; };
  for (std::size_t i = 0; whole(i);) {
    if (lines.codes[i] != 0 || starts[i + 1] - starts[i] > kChunk) {
      ++i;
      continue;
    }
    // Each entry takes back the open ones of its level and deeper, as the filter does.
    std::size_t depth = 0;
    std::int32_t held = 0, before = 0, after = 0;
    std::size_t j = i;
    for (; whole(j); ++j) {
      const std::uint8_t code = lines.codes[j];
      const std::int32_t length = starts[j + 1] - starts[j];
      if ((code & (ScanAhead::kMarked | kEndLine)) != 0 || length > kChunk) break;
      const int level = code & 0x0F;
      if (level == kNotOutline) continue;
      while (depth > 0 && open[depth - 1].level >= level) held -= open[--depth].length;
      before = std::max(before, held);
      after = std::max(after, held + length);
      open[depth++] = {level, length, static_cast<std::int32_t>(j)};
      held += length;
    }
    if (j - i >= 2) {
      runs.insert(runs.end(), {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), before, after,
                               static_cast<std::int32_t>(depth)});
      for (std::size_t k = 0; k < depth; ++k) runs.push_back(open[k].index);
    }
    i = std::max(j, i + 1);
  }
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
    const std::span<const std::int32_t> runs = view->digest;
    std::size_t run = 0;  // the next run in `runs`
    // The chunk the pool reads at `at` ends after its last line feed within
    // kChunk bytes: at the last line start listed there; -1 when the line
    // at `at` is longer (the pool cuts it) or its end is not listed.
    const auto chunk_end = [&](std::int32_t at) -> std::int32_t {
      const auto after = std::upper_bound(starts.begin(), starts.end(), at + kChunk);
      if (after == starts.end() || after == starts.begin() || *(after - 1) <= at) return -1;
      return *(after - 1);
    };
    auto i = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), s) - starts.begin());
    std::int32_t e = chunk_end(s);
    if (e < 0) return through_pool(s);
    for (std::int32_t p = s;;) {
      // p: a line start within the chunk [s, e). Only a chunk's first line
      // may start at the block's first byte, unlisted.
      const bool listed = i < starts.size() && starts[i] == p;
      // A run may be given from any of its level-0 entries on: the lines
      // open at its end are the same, and its byte counts bound the rest's.
      while (run < runs.size() && runs[run + 1] <= static_cast<std::int32_t>(i))
        run += 5 + static_cast<std::size_t>(runs[run + 4]);
      if (listed && view->codes[i] == 0 && run < runs.size() && runs[run] <= static_cast<std::int32_t>(i)) {
        const auto last = static_cast<std::size_t>(runs[run + 1]);
        const auto before = static_cast<std::size_t>(runs[run + 2]);
        const auto with_line = static_cast<std::size_t>(runs[run + 3]);
        const std::span<const std::int32_t> open = runs.subspan(run + 5, static_cast<std::size_t>(runs[run + 4]));
        run += 5 + open.size();
        const std::int32_t q = starts[last];
        // The chunks over the run, as the walk goes through them.
        std::int32_t s2 = s, e2 = e;
        while (e2 >= 0 && e2 < q) {
          s2 = e2;
          e2 = chunk_end(s2);
        }
        // None of them the index's last chunk, nor a line of the run refused.
        if (e2 >= 0 && q <= doc_length - kChunk && filter.takes_run(before, with_line)) {
          for (const std::int32_t k : open) {
            const auto at = static_cast<std::size_t>(k);
            const std::span<const std::uint8_t> line(view->text + (starts[at] - view->base),
                                                     static_cast<std::size_t>(starts[at + 1] - starts[at]));
            const IndexFilter::Feed fed = filter.pass(line, view->codes[at] & 0x0F);
            if (fed != IndexFilter::Feed::kGoOn) return AheadEnd{.over = true, .fed = fed};
          }
          i = last;
          p = q;
          s = s2;
          e = e2;
          if (p < e) continue;
        }
      }
      if (p < e) {
        const std::size_t after = listed ? i + 1 : i;
        const std::int32_t next = starts[after];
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
      if (p == e) {
        // The next chunk: the next block's when it starts past this one's.
        s = e;
        if (s >= view->own_end) break;
        if (doc_length - s <= kChunk) return through_pool(s);
        e = chunk_end(s);
        if (e < 0) return through_pool(s);
      }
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
