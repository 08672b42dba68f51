// The outline filter that builds the Search Buffer from an index.
//
//   [header of the index, byte for byte][title "[Index Search Buffer]" CR LF CR LF]
//   [kept outline lines ...][".Q" CR LF]
//
// Lines are fed in document order. Each line is appended as it comes; when a
// line of the same or a shallower level follows without a hit in between,
// the lines appended since the last line of that level are taken back by
// lowering the fill length (never by copying). A hit keeps its line, its
// parent entries still in the buffer and all its sub-entries.
//
// A hit line is kept for good the moment it is appended: when the buffer
// fills up among its sub-entries, even before the first of them, the hit and
// its parents stay and only the sub-entries that do not fit are cut. Taking
// the hit back there would report a search that found something with a
// Search Buffer that does not show the line that matched.
//
// The whole buffer stays within one text buffer of 4096 bytes, so that it is
// read back in one piece: the outline may grow while it is at most 3796
// bytes long, and a line that would not leave room for the end mark within
// 4096 bytes is refused like a full buffer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumo {

inline constexpr std::size_t kSearchBufferItemsLimit = 3796;
inline constexpr std::size_t kSearchBufferMax = 4096;
inline constexpr int kMaxOutlineLevel = 9;

// The level of an index line (with its CR LF): the blanks after its first
// four bytes divided by 5; fewer than 7 bytes is level 0. Deeper than 9
// counts as 9.
int outline_level(std::span<const std::uint8_t> line);

// Whether an index line is an entry of the outline: not a link mark line
// ("["), not an empty line, and its second byte a blank.
bool is_outline_line(std::span<const std::uint8_t> line);

class IndexFilter {
 public:
  enum class Feed { kGoOn, kFull, kNoLevelZero };

  // Starts a new Search Buffer with the index's header bytes; false when the
  // header and the title leave no room for an outline.
  bool begin(std::span<const std::uint8_t> header);
  // The next line of the index (with its line end). kFull when the buffer
  // refused it (the search stops); kNoLevelZero when the first outline
  // line is not at level 0.
  Feed feed(std::span<const std::uint8_t> line, std::string_view folded_pattern);
  // feed() of an outline line of that level that is known not to hold the
  // pattern: the same steps without looking for it.
  Feed pass(std::span<const std::uint8_t> line, int level) { return step(line, level, nullptr); }
  // Drops what follows the last hit and appends the end mark.
  void finish();
  // Whether a run of lines that begins with a level-0 entry may be given by
  // the lines of it still open at its end (pass() each, lowest level first)
  // instead of line by line: with at most `before` bytes of the run ahead
  // of each of its lines when appended and at most `after` with the line
  // itself, none of them would be refused.
  bool takes_run(std::size_t before, std::size_t after) const;

  bool found() const { return found_; }
  std::span<const std::uint8_t> bytes() const { return {buffer_.data(), fill_}; }

 private:
  bool add_item(std::span<const std::uint8_t> line);
  // An outline line of the level; the pattern looked for unless null.
  Feed step(std::span<const std::uint8_t> line, int level, const std::string_view* folded_pattern);

  std::array<std::uint8_t, kSearchBufferMax> buffer_{};
  std::size_t fill_ = 0;
  std::size_t committed_ = 0;
  std::array<std::size_t, kMaxOutlineLevel + 1> level_fill_{};
  int previous_level_ = -1;
  bool started_ = false;     // the first outline line has been seen
  int hit_level_ = -1;       // >= 0 while the sub-entries of a hit are appended
  bool found_ = false;
};

}  // namespace lumo
