#include "reader/search/index_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reader/search/index_pass.h"
#include "reader/search/pattern_match.h"

namespace lumo {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An index entry line: 0x1E and three blanks, five blanks per level, the text.
std::string entry(int level, std::string_view text) {
  return "\x1E   " + std::string(5 * level, ' ') + std::string(text) + "\r\n";
}

const std::string kHeader = "HEADER\r\n";

// The outline lines of the Search Buffer built from the lines for the pattern.
std::string search(const std::vector<std::string>& lines, std::string_view pattern, bool* found = nullptr) {
  IndexFilter filter;
  EXPECT_TRUE(filter.begin(bytes_of(kHeader)));
  const std::string folded = fold_pattern(pattern);
  for (const auto& line : lines)
    if (filter.feed(bytes_of(line), folded) != IndexFilter::Feed::kGoOn) break;
  filter.finish();
  if (found) *found = filter.found();
  const std::string all(reinterpret_cast<const char*>(filter.bytes().data()), filter.bytes().size());
  const std::string prefix = kHeader + "[Index Search Buffer]\r\n\r\n";
  EXPECT_EQ(all.substr(0, prefix.size()), prefix);
  EXPECT_EQ(all.substr(all.size() - 4), ".Q\r\n");
  return all.substr(prefix.size(), all.size() - prefix.size() - 4);
}

const std::vector<std::string> kAnimals = {
    "Title line\r\n",  // not an outline line: its second byte is not a blank
    entry(0, "Animals"), entry(1, "Cats"), entry(1, "Dogs"), entry(2, "Breeds"), entry(0, "Plants"),
    entry(1, "Trees"),
};

TEST(IndexFilter, KeepsParentsAndSubEntriesOfHits) {
  struct Case {
    const char* pattern;
    std::string kept;
  };
  const Case cases[] = {
      {"dog", entry(0, "Animals") + entry(1, "Dogs") + entry(2, "Breeds")},
      {"DOG", entry(0, "Animals") + entry(1, "Dogs") + entry(2, "Breeds")},
      {"animals", entry(0, "Animals") + entry(1, "Cats") + entry(1, "Dogs") + entry(2, "Breeds")},
      {"breeds", entry(0, "Animals") + entry(1, "Dogs") + entry(2, "Breeds")},
      {"tree", entry(0, "Plants") + entry(1, "Trees")},
      {"s", entry(0, "Animals") + entry(1, "Cats") + entry(1, "Dogs") + entry(2, "Breeds") + entry(0, "Plants") +
                entry(1, "Trees")},
  };
  for (const Case& c : cases) EXPECT_EQ(search(kAnimals, c.pattern), c.kept) << c.pattern;
}

TEST(IndexFilter, NothingFoundLeavesOnlyTitleAndEndMark) {
  bool found = true;
  EXPECT_EQ(search(kAnimals, "zebra", &found), "");
  EXPECT_FALSE(found);
}

TEST(IndexFilter, AccentedLettersFoldButAHitCannotStartAtOne) {
  const std::vector<std::string> lines = {entry(0, "Caf\x82"), entry(0, "\x82t\x82")};
  EXPECT_EQ(search(lines, "cafe"), entry(0, "Caf\x82"));
  EXPECT_EQ(search(lines, "ete"), "");
  EXPECT_EQ(search(lines, "t\x82"), entry(0, "\x82t\x82"));
}

TEST(IndexFilter, SkippedLevelsRollBackToTheDeeperLine) {
  // Level 0 then level 2 directly: a later level-1 line drops the level-2 line.
  const std::vector<std::string> lines = {entry(0, "Top"), entry(2, "Deep"), entry(1, "Middle hit")};
  EXPECT_EQ(search(lines, "hit"), entry(0, "Top") + entry(1, "Middle hit"));
}

TEST(IndexFilter, LinesDeeperThanNineCountAsNine) {
  EXPECT_EQ(outline_level(bytes_of(entry(12, "x"))), 9);
  EXPECT_EQ(outline_level(bytes_of(entry(3, "x"))), 3);
  EXPECT_EQ(outline_level(bytes_of("\x1E  \r\n")), 0);  // fewer than 7 bytes
  const std::vector<std::string> lines = {entry(0, "Top"), entry(11, "Deep one"), entry(12, "Deeper hit")};
  EXPECT_EQ(search(lines, "hit"), entry(0, "Top") + entry(12, "Deeper hit"));
}

TEST(IndexFilter, FirstOutlineLineMustBeLevelZero) {
  IndexFilter filter;
  ASSERT_TRUE(filter.begin(bytes_of(kHeader)));
  EXPECT_EQ(filter.feed(bytes_of("[mark]\r\n"), "x"), IndexFilter::Feed::kGoOn);
  EXPECT_EQ(filter.feed(bytes_of(entry(1, "x")), "x"), IndexFilter::Feed::kNoLevelZero);
}

// Fills the outline to exactly `fill` bytes (header and title included) with
// level-0 lines that hold the pattern "h".
void fill_with_hits(IndexFilter& filter, std::size_t fill) {
  std::size_t size = filter.bytes().size();
  while (size < fill) {
    const std::size_t n = std::min<std::size_t>(100, fill - size);
    if (n < 7) {
      // The last filler line: short lines are level 0 too.
      std::string line = "x " + std::string(n - 2, 'h');
      EXPECT_EQ(filter.feed(bytes_of(line), "h"), IndexFilter::Feed::kGoOn);
    } else {
      std::string line = "x hit" + std::string(n - 7, 'h') + "\r\n";
      EXPECT_EQ(filter.feed(bytes_of(line), "h"), IndexFilter::Feed::kGoOn);
    }
    size = filter.bytes().size();
  }
  EXPECT_EQ(size, fill);
}

// Fills the outline to exactly `fill` bytes, then feeds one more hit line of
// `extra` bytes.
bool last_line_kept(std::size_t fill, std::size_t extra) {
  IndexFilter filter;
  EXPECT_TRUE(filter.begin(bytes_of(kHeader)));
  fill_with_hits(filter, fill);
  const std::string last = "x last" + std::string(extra - 8, 'h') + "\r\n";
  const bool kept = filter.feed(bytes_of(last), "h") == IndexFilter::Feed::kGoOn;
  filter.finish();
  EXPECT_LE(filter.bytes().size(), kSearchBufferMax);
  return kept;
}

TEST(IndexFilter, TruncatesAtTheLimitAndStaysWithinOneTextBuffer) {
  EXPECT_TRUE(last_line_kept(3796, 50));
  EXPECT_FALSE(last_line_kept(3797, 50));
  EXPECT_TRUE(last_line_kept(3796, 296));
  EXPECT_FALSE(last_line_kept(3796, 297));
  EXPECT_FALSE(last_line_kept(3796, 308));
}

// A line of `size` bytes at `level`: its text, then dots up to the size.
std::string entry_of_size(int level, std::string_view text, std::size_t size) {
  std::string line = entry(level, text);
  line.insert(line.size() - 2, size - line.size(), '.');
  return line;
}

// The limit is crossed at a hit: the hit line and its parent entry were taken
// before the limit and stay, whether or not a sub-entry of the hit still fits.
// Only the sub-entries that no longer fit are cut.
TEST(IndexFilter, HitAtTheLimitKeepsItsLineAndParents) {
  const std::string parent = entry_of_size(0, "Parent", 40);  // no "h" in it: no hit of its own
  const std::string sub1 = entry_of_size(2, "Sub one", 40);
  const std::string sub2 = entry_of_size(2, "Sub two", 40);
  struct Case {
    std::size_t hit_size;  // the outline ends at 3740 + hit_size after the hit line
    std::size_t subs_kept;
  };
  const Case cases[] = {
      {60, 0},  // 3800 after the hit: its first sub-entry does not fit
      {57, 0},  // 3797: one byte over the limit
      {56, 1},  // 3796: the first sub-entry still fits, the second does not
      {16, 2},  // 3756: both fit
  };
  for (const Case& c : cases) {
    IndexFilter filter;
    ASSERT_TRUE(filter.begin(bytes_of(kHeader)));
    fill_with_hits(filter, 3700);
    const std::size_t filled = filter.bytes().size();
    const std::string hit = entry_of_size(1, "Hit", c.hit_size);
    IndexFilter::Feed last = IndexFilter::Feed::kGoOn;
    for (const std::string* line : {&parent, &hit, &sub1, &sub2}) {
      last = filter.feed(bytes_of(*line), "h");
      if (last != IndexFilter::Feed::kGoOn) break;
    }
    EXPECT_EQ(last, c.subs_kept == 2 ? IndexFilter::Feed::kGoOn : IndexFilter::Feed::kFull) << c.hit_size;
    filter.finish();
    EXPECT_TRUE(filter.found());
    const std::string all(reinterpret_cast<const char*>(filter.bytes().data()), filter.bytes().size());
    std::string kept = parent + hit;
    if (c.subs_kept >= 1) kept += sub1;
    if (c.subs_kept >= 2) kept += sub2;
    EXPECT_EQ(all.substr(filled), kept + ".Q\r\n") << c.hit_size;
    EXPECT_LE(all.size(), kSearchBufferMax);
  }
}

TEST(IndexFilter, RefusesAHeaderThatLeavesNoRoom) {
  IndexFilter filter;
  EXPECT_FALSE(filter.begin(bytes_of(std::string(3780, 'h'))));
  EXPECT_TRUE(filter.begin(bytes_of(std::string(3700, 'h'))));
}

TEST(PatternMatch, MatchColumnStopsAtTheFirstUpperCharacter) {
  const std::string folded = fold_pattern("World");
  EXPECT_EQ(match_column(folded, bytes_of("Hello World\r\n")), 6);
  EXPECT_EQ(match_column(folded, bytes_of("Hello \x82 World\r\n")), -1);
  EXPECT_EQ(match_column(folded, bytes_of("\x1E" "world")), 1);
  EXPECT_EQ(match_column(folded, bytes_of(std::string(127, 'x') + "world")), -1);
  EXPECT_EQ(match_column(folded, bytes_of(std::string(122, 'x') + "world")), 122);
}

TEST(PatternMatch, FoldTable) {
  EXPECT_EQ(fold_char('A'), 'a');
  EXPECT_EQ(fold_char(0x8F), 'a');
  EXPECT_EQ(fold_char(0x9A), 'u');
  EXPECT_EQ(fold_char(0x91), 0x91);
  EXPECT_EQ(fold_char(0xA8), 0xA8);
  EXPECT_EQ(fold_char(0xC4), 0);
  EXPECT_EQ(fold_pattern("ab\xC4xy"), "ab");
  // Patterns that begin with characters no byte can start a hit with.
  EXPECT_EQ(line_has_pattern(fold_pattern("@x"), bytes_of("@x\r\n")), -1);
  EXPECT_EQ(line_has_pattern(fold_pattern("[x"), bytes_of("[x\r\n")), -1);
  EXPECT_EQ(line_has_pattern(fold_pattern("x"), bytes_of("abc\r\nx")), -1);  // only before the CR
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// A run of lines that holds no hit, given by the lines still open at its
// end (as the index search gives the runs it reads ahead), must leave the
// Search Buffer exactly as feeding it line by line, and is taken only when
// none of its lines would have been refused: random runs after a buffer
// filled to random lengths, lines up to 600 bytes.
TEST(IndexFilter, RunGivenByItsOpenLinesIsFedLineByLine) {
  std::mt19937 rng(7);
  const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int taken = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    // An entry that starts the outline, hits that fill the buffer, then the
    // run (from a level-0 entry).
    std::vector<std::string> hits{entry(0, "first")};
    for (std::size_t size = 0, target = static_cast<std::size_t>(2000 + pick(1900)); size < target; size += hits.back().size())
      hits.push_back(entry(0, "hit " + std::string(static_cast<std::size_t>(pick(80)), 'h')));
    std::string text;
    std::vector<std::int32_t> starts;
    int level = 0;
    for (int n = 2 + pick(40); n > 0; --n) {
      text += entry(level, std::string(static_cast<std::size_t>(1 + (pick(10) == 0 ? pick(600) : pick(60))), 'r'));
      starts.push_back(static_cast<std::int32_t>(text.size()));
      level = std::min(pick(level + 2), kMaxOutlineLevel);
    }
    std::vector<std::int32_t> line_starts{0};
    line_starts.insert(line_starts.end(), starts.begin(), starts.end());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; i + 1 < line_starts.size(); ++i)
      codes.push_back(IndexPass::line_code(bytes + line_starts[i], static_cast<std::size_t>(line_starts[i + 1] - line_starts[i])));
    codes.push_back(0);
    const ScanAhead::LineView view{.base = 0, .text = bytes, .own_end = static_cast<std::int32_t>(text.size()),
                                   .starts = line_starts, .codes = codes, .digest = {}};
    std::vector<std::int32_t> runs;
    IndexPass::list_runs(view, runs);
    ASSERT_GE(runs.size(), 5u);
    ASSERT_EQ(runs[0], 0);
    ASSERT_EQ(runs[1], static_cast<std::int32_t>(line_starts.size() - 1)) << "one run over every line";

    const auto started = [&](IndexFilter& f) {
      f.begin(bytes_of(kHeader));
      for (const std::string& h : hits)
        if (f.feed(bytes_of(h), "hit") != IndexFilter::Feed::kGoOn) return false;
      return true;
    };
    IndexFilter walked, given;
    if (!started(walked) || !started(given)) continue;
    IndexFilter::Feed fed = IndexFilter::Feed::kGoOn;
    for (std::size_t i = 0; i + 1 < line_starts.size() && fed == IndexFilter::Feed::kGoOn; ++i)
      fed = walked.feed(std::span<const std::uint8_t>(bytes + line_starts[i], bytes + line_starts[i + 1]), "hit");
    const bool takes = given.takes_run(static_cast<std::size_t>(runs[2]), static_cast<std::size_t>(runs[3]));
    EXPECT_EQ(takes, fed == IndexFilter::Feed::kGoOn) << "round " << round;
    if (!takes) {
      ++refused;
      continue;
    }
    ++taken;
    for (std::size_t k = 0; k < static_cast<std::size_t>(runs[4]); ++k) {
      const auto at = static_cast<std::size_t>(runs[5 + k]);
      ASSERT_EQ(given.pass(std::span<const std::uint8_t>(bytes + line_starts[at], bytes + line_starts[at + 1]), codes[at]),
                IndexFilter::Feed::kGoOn);
    }
    // The same state: the same bytes now and after one more line of each level.
    const std::string next = entry(pick(3), "next hit");
    EXPECT_EQ(walked.feed(bytes_of(next), "hit"), given.feed(bytes_of(next), "hit"));
    walked.finish();
    given.finish();
    ASSERT_TRUE(std::ranges::equal(walked.bytes(), given.bytes())) << "round " << round;
  }
  EXPECT_GT(taken, 50);
  EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace lumo
