#include "reader/search/search.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "reader/search/chunk_skipper.h"
#include "reader/search/index_filter.h"
#include "reader/search/index_pass.h"
#include "reader/search/pattern_match.h"

namespace lumo {

DocId Search::search_buffer_id() {
  DocId id;
  id.bytes[0] = kDocidMemory;
  return id;
}

bool Search::read_pattern(KeyCode key) {
  search_pos_ = 0;
  search_pattern_.clear();
  while (search_pattern_.size() < kPatternMax && key != key::Enter) {
    if (key == key::Backspace) {
      if (!search_pattern_.empty()) {
        search_pattern_.pop_back();
        video_.put_text(std::string_view("\b \b"));
      }
    } else if (key == key::Esc) {
      screen_.show_message("Search cancelled.");
      return false;
    } else {
      const auto c = static_cast<std::uint8_t>(key & 0xFF);
      search_pattern_ += static_cast<char>(c);
      video_.put_char(c);
    }
    if (search_pattern_.size() < kPatternMax) key = keyboard_.get_key();
  }
  return true;
}

Search::Outcome Search::ask_and_search() {
  screen_.show_message("Enter word(s) to find:");
  const KeyCode key = keyboard_.get_key();
  if (key == key::Enter && search_pattern_.empty()) {
    screen_.show_message("No search pattern specified.");
    return Outcome::nothing;
  }
  // Enter alone keeps the pattern and the position: the search goes on
  // after the last hit. A cancelled pattern leaves the one before it.
  if (key != key::Enter) {
    const std::string previous = search_pattern_;
    if (!read_pattern(key)) {
      search_pattern_ = previous;
      return Outcome::nothing;
    }
  }
  screen_.show_message("Searching for: ");
  video_.put_text(std::string_view(search_pattern_));

  const std::string folded = fold_pattern(search_pattern_);
  const bool index = document_.is_index() && document_.submode() == 0;
  truncated_ = false;
  header_refused_ = false;
  if (run_search(folded) == -1) {
    if (!header_refused_) screen_.show_message("Not found.");
    return Outcome::nothing;
  }
  return index ? Outcome::index_built : Outcome::line_found;
}

int Search::run_search(std::string_view folded_pattern) {
  if (document_.is_index() && document_.submode() == 0) return index_search(folded_pattern);
  return doc_search(folded_pattern);
}

// One forward pass over the index (IndexPass); the filter keeps the lines
// that lead to hits and takes back the others.
int Search::index_search(std::string_view folded_pattern) {
  library_.memdoc_begin();
  IndexFilter filter;

  // The header and the leading format lines, byte for byte, so that the
  // Search Buffer is set up like the index it came from.
  // The header lies wholly in the first chunk; so do the format lines after
  // it unless the first shown line begins a later chunk.
  std::size_t header_size = document_.current().header_length;
  const TextPos top_line = document_.next_line(0);
  if (const std::uint8_t* first = document_.pos_ptr(top_line); first && pool_.cur_buf()->start == 0)
    header_size = static_cast<std::size_t>(first - pool_.cur_buf()->text());
  const std::uint8_t* doc_start = document_.pos_ptr(POS_BIAS);
  const TextBuffer* chunk = pool_.cur_buf();
  if (doc_start == nullptr || chunk->start != 0 || header_size > chunk->length ||
      !filter.begin(std::span<const std::uint8_t>(doc_start, header_size))) {
    header_refused_ = true;
    screen_.show_message("Too many items -- search truncated.");
    return -1;
  }

  const IndexFilter::Feed fed = IndexPass(document_, pool_, library_, scan_tuning_).run(filter, folded_pattern);
  if (fed == IndexFilter::Feed::kNoLevelZero) service_.assert_failed("lev==0", "search", 125);
  if (fed == IndexFilter::Feed::kFull) {
    truncated_ = true;
    screen_.show_message("Too many items -- search truncated.");
  }
  filter.finish();
  const auto bytes = filter.bytes();
  library_.memdoc_append(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  return filter.found() ? 0 : -1;
}

int Search::doc_search(std::string_view folded_pattern) {
  TextPos found = 0;
  int column = -1;
  // A hit holds every character of the pattern, a letter in either case
  // (the searched text is plain ASCII); lines without the rarest of them
  // are passed over a chunk at a time, and far from the start the chunks
  // without a possible hit are passed over unread (ChunkSkipper).
  const std::uint8_t rare = rarest_char(folded_pattern);
  const auto other = rare >= 'a' && rare <= 'z' ? static_cast<std::uint8_t>(rare - 'a' + 'A') : rare;
  ChunkSkipper skipper(document_, pool_, library_, std::string(folded_pattern), ScanAhead::Compare::f7, fold_table(),
                       scan_tuning_);
  for (TextPos p = document_.next_line(search_pos_); p != 0; p = skipper.next(p)) {
    column = line_match_column(folded_pattern, p);
    if (column >= 0) {
      found = p;
      break;
    }
    if (rare != 0) p = document_.last_line_without(p, rare, other);
  }
  if (found == 0) return -1;
  search_pos_ = found;
  found_line_ = found;
  found_column_ = column;
  found_length_ = static_cast<int>(folded_pattern.size());
  return 0;
}

int Search::line_match_column(std::string_view folded_pattern, TextPos line) {
  const std::uint8_t* p = document_.pos_ptr(line);
  if (p == nullptr) return -1;
  // The line lies within the chunk now current, which ends in a line feed.
  const TextBuffer* b = pool_.cur_buf();
  const std::size_t room = static_cast<std::size_t>(b->text_end() - p);
  return match_column(folded_pattern, std::span<const std::uint8_t>(p, room));
}

}  // namespace lumo
