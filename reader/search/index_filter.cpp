/*
 * Builds the result text in one fixed buffer: begin lays down header and title, feed or pass runs
 * each outline line through step, and finish closes the text. Two lengths steer it: fill_ is where
 * the next line goes, committed_ the part that can no longer be taken back. level_fill_ holds, for
 * each level, the length to return to when a line of that level arrives.
 */
#include "reader/search/index_filter.h"

#include <algorithm>
#include <cstring>

#include "reader/search/pattern_match.h"

namespace lumo {

namespace {
constexpr std::string_view kTitle = "[Index Search Buffer]\r\n\r\n";
constexpr std::string_view kEndMark = ".Q\r\n";
}  // namespace

bool is_outline_line(std::span<const std::uint8_t> line) {
  if (line.empty() || line[0] == '[' || line[0] == '\r') return false;
  return line.size() >= 2 && line[1] == ' ';
}

int outline_level(std::span<const std::uint8_t> line) {
  if (line.size() < 7) return 0;
  std::size_t blanks = 0;
  while (4 + blanks < line.size() && line[4 + blanks] == ' ') ++blanks;
  // 10 to 14 blanks all give level 2; the cap keeps the level a valid index into level_fill_.
  return static_cast<int>(std::min<std::size_t>(blanks / 5, kMaxOutlineLevel));
}

bool IndexFilter::begin(std::span<const std::uint8_t> header) {
  *this = IndexFilter();
  if (header.size() + kTitle.size() > kSearchBufferItemsLimit) return false;
  std::memcpy(buffer_.data(), header.data(), header.size());
  std::memcpy(buffer_.data() + header.size(), kTitle.data(), kTitle.size());
  fill_ = committed_ = header.size() + kTitle.size();
  return true;
}

bool IndexFilter::add_item(std::span<const std::uint8_t> line) {
  // Tests the length before the line, so the last line may run past the limit: at 3796 bytes, one
  // of up to 296 still fits with the 4-byte end mark.
  if (fill_ > kSearchBufferItemsLimit) return false;
  if (fill_ + line.size() + kEndMark.size() > buffer_.size()) return false;
  std::memcpy(buffer_.data() + fill_, line.data(), line.size());
  fill_ += line.size();
  return true;
}

IndexFilter::Feed IndexFilter::feed(std::span<const std::uint8_t> line, std::string_view folded_pattern) {
  if (!is_outline_line(line)) return Feed::kGoOn;
  return step(line, outline_level(line), &folded_pattern);
}

IndexFilter::Feed IndexFilter::step(std::span<const std::uint8_t> line, int level,
                                    const std::string_view* folded_pattern) {
  if (!started_) {
    if (level != 0) return Feed::kNoLevelZero;
    started_ = true;
    level_fill_[0] = fill_;
  }

  // The sub-entries of a hit are kept for good, one by one.
  if (hit_level_ >= 0) {
    if (level > hit_level_) {
      if (!add_item(line)) return Feed::kFull;
      committed_ = fill_;
      return Feed::kGoOn;
    }
    // Moves the fall-back lengths up to here, so that this line and later ones cannot cut off the
    // hit, its parents or its sub-entries.
    for (int l = 0; l <= hit_level_; ++l) level_fill_[l] = fill_;
    committed_ = fill_;
    hit_level_ = -1;
  }

  if (level <= previous_level_) {
    // If a level 1 line was appended at 130 and another follows without a hit, the length returns
    // to 130 and the second overwrites the first.
    fill_ = level_fill_[level];
  } else {
    // Levels skipped on the way down take the fill length at this line.
    for (int l = previous_level_ + 1; l < level; ++l) level_fill_[l] = fill_;
  }
  previous_level_ = level;
  level_fill_[level] = fill_;
  if (!add_item(line)) return Feed::kFull;
  if (folded_pattern != nullptr && line_has_pattern(*folded_pattern, line) == 0) {
    found_ = true;
    hit_level_ = level;
    committed_ = fill_;  // kept even if none of its sub-entries fits
  }
  return Feed::kGoOn;
}

bool IndexFilter::takes_run(std::size_t before, std::size_t after) const {
  // The run's first line ends any hit's sub-entries and falls back to the
  // committed length; so does every level-0 entry after it.
  const std::size_t base = hit_level_ >= 0 ? fill_ : committed_;
  return started_ && base + before <= kSearchBufferItemsLimit && base + after + kEndMark.size() <= buffer_.size();
}

void IndexFilter::finish() {
  if (hit_level_ >= 0) {
    committed_ = fill_;
    hit_level_ = -1;
  }
  fill_ = committed_;
  // Always fits: add_item left room for the mark after each line it took, and begin stops at 3796.
  std::memcpy(buffer_.data() + fill_, kEndMark.data(), kEndMark.size());
  fill_ += kEndMark.size();
}

}  // namespace lumo
