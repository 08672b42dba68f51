/*
 * Checks a link table loaded from hand-made record bytes: lookup by label, walking in both
 * directions, the legend text and its cutting, and function targets. The tests build records from
 * entries, load them and address entries by position, where 0 stands for no entry. With a 4-byte
 * length, a type byte and a 2-byte count in front of 9-byte entries, the positions run 8, 17, 26,
 * 35. No state is shared between the tests.
 */
#include "reader/text/link_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/service/byte_order.h"
#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

// A negative count writes the true number of entries; another value lets the stored count disagree
// with the entries held. The load is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
LinkTable table_of(const std::vector<std::string>& entries, int count = -1) {
  const std::string record = link_record(entries, count);
  LinkTable t;
  EXPECT_TRUE(t.load({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()}));
  return t;
}

std::string legend_of(const LinkTable& t, std::int16_t* counted = nullptr) {
  Legend legend;
  const std::int16_t n = append_labels(t, legend);
  if (counted != nullptr) *counted = n;
  return std::string(legend.view());
}

TEST(LinkTableTest, FindsLabelsByPrefixInTableOrder) {
  // The order of entries matters: AB stands before A, so looking up the prefix "A" stops at
  // position 8 and never reaches the exact label at 17.
  const LinkTable t = table_of({link_entry('A', 'B', 1, 10), link_entry('A', 0, 1, 20), link_entry('1', '2', 1, 30),
                                link_entry(2, 0x3B, 1, 40)});
  EXPECT_EQ(t.find_link("A"), 8);  // AB comes first
  EXPECT_EQ(t.find_link("a"), 8);
  EXPECT_EQ(t.find_link("AB"), 8);
  EXPECT_EQ(t.find_link("12"), 26);
  EXPECT_EQ(t.find_link("\x02\x3B"), 35);
  EXPECT_EQ(t.find_link("X"), 0);
  // An empty prefix matches the first entry, whereas an empty table gives 0.
  EXPECT_EQ(t.find_link(""), 8);
  EXPECT_EQ(t.link_label(17), "A");
  EXPECT_EQ(get_be32(t.target(26) + 2), 30u);
}

// Position 0 is both the start and the end of a walk: next_link(0) gives the first entry,
// prev_link(0) the last, and stepping off either end gives 0 again.
TEST(LinkTableTest, WalksEntriesBothWays) {
  const LinkTable t = table_of({link_entry('A', 0, 1, 1), link_entry('B', 0, 1, 2), link_entry('C', 0, 1, 3)});
  EXPECT_EQ(t.next_link(0), 8);
  EXPECT_EQ(t.next_link(8), 17);
  EXPECT_EQ(t.next_link(26), 0);
  EXPECT_EQ(t.prev_link(0), 26);
  EXPECT_EQ(t.prev_link(17), 8);
  EXPECT_EQ(t.prev_link(8), 0);
  LinkTable none;
  EXPECT_EQ(none.next_link(0), 0);
  EXPECT_EQ(none.prev_link(0), 0);
  EXPECT_EQ(none.find_link(""), 0);
}

TEST(LinkTableTest, EntriesComeFromTheLengthAndTheLegendFromTheCount) {
  const LinkTable t = table_of(
      {link_entry('A', 0, 1, 1), link_entry('B', 0, 1, 2), link_entry('C', 0, 1, 3), link_entry('D', 0, 1, 4)}, 3);
  // Four entries are held but the count says 3, so D at 8 + 3 * 9 = 35 is found and walked to, yet
  // left out of the legend.
  EXPECT_EQ(t.find_link("D"), 35);
  EXPECT_EQ(t.next_link(26), 35);
  EXPECT_EQ(legend_of(t), " A B C");
  // A count larger than the record holds names only the entries held.
  EXPECT_EQ(legend_of(table_of({link_entry('A', 0, 1, 1)}, 40)), " A");
  // A last entry cut short by the record's end is no entry.
  std::string record = link_record({link_entry('A', 0, 1, 1), link_entry('B', 0, 1, 2)});
  // Two entries make 7 + 18 = 25 bytes; cutting 3 leaves B with 6 of its 9 bytes. The length field
  // must be rewritten to 22 - 4 = 18 to agree with the bytes passed, while the count still says 2.
  record.resize(record.size() - 3);
  record.replace(0, 4, be32(static_cast<std::uint32_t>(record.size() - 4)));
  LinkTable cut;
  ASSERT_TRUE(cut.load({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()}));
  EXPECT_EQ(cut.next_link(8), 0);
  EXPECT_EQ(cut.find_link("B"), 0);
}

TEST(LinkTableTest, LegendNamesKeysAndCountsLabelsNotBeginningWithZ) {
  struct Case {
    std::vector<std::string> entries;
    std::string legend;
    std::int16_t counted;
  };
  const std::vector<Case> cases = {
      {{link_entry('A', 0, 1, 1), link_entry('B', 0, 1, 1), link_entry('Z', '1', 1, 1)}, " A B Z1", 2},
      {{link_entry(1, 27, 1, 1), link_entry(2, 60, 1, 1), link_entry(1, 1, 1, 1), link_entry('A', 'B', 1, 1)},
       " <Esc> <F2>  AB",
       4},
      {{link_entry(2, 0x3B, 1, 1), link_entry(2, 0x3E, 1, 1), link_entry(2, 0x3F, 1, 1)}, " <F1> <F4> ", 3},
      {{link_entry('Z', 0, 1, 1)}, " Z", 0},
      {{link_entry(1, 200, 1, 1)}, " ", 1},  // a low byte of 128 or more counts as negative
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a count that was not handed back would fail the
    // comparison.
    std::int16_t counted = -1;
    EXPECT_EQ(legend_of(table_of(c.entries), &counted), c.legend);
    EXPECT_EQ(counted, c.counted) << c.legend;
  }
}

TEST(LinkTableTest, LongLegendsAreCut) {
  struct Case {
    std::string legend;
    std::string cut;
  };
  // The 60 characters lose everything from the blank at index 50 on before the dots are added.
  // Without a blank all 60 stay and still get the dots, and 52 characters pass unchanged.
  std::string blank_at_50 = std::string(50, 'a') + " " + std::string(9, 'b');
  std::string no_blank = std::string(60, 'c');
  std::string blank_at_48 = std::string(48, 'd') + " " + std::string(11, 'e');
  const std::vector<Case> cases = {
      {blank_at_50, std::string(50, 'a') + "..."},
      {no_blank, no_blank + "..."},
      {blank_at_48, std::string(48, 'd') + "..."},
      {std::string(52, 'f'), std::string(52, 'f')},
  };
  for (const Case& c : cases) {
    Legend legend;
    ASSERT_TRUE(legend.append(c.legend));
    cut_legend(legend);
    EXPECT_EQ(legend.view(), c.cut);
  }
  // 56 Esc labels (6 characters each) would pass the field: they stop
  // before its end, leaving room for the "...".
  std::vector<std::string> many(56, link_entry(1, 27, 1, 1));
  std::string raw = legend_of(table_of(many));
  // 252 characters plus the three dots make 255, the limit checked after the cut.
  EXPECT_LE(raw.size(), 252u);
  Legend legend;
  ASSERT_TRUE(legend.append(raw));
  cut_legend(legend);
  EXPECT_LE(legend.view().size(), 255u);
}

TEST(LinkTableTest, FunctionNumbers) {
  const auto target = [](std::uint16_t volume, std::uint32_t offset) { return be16(volume) + be32(offset); };
  const auto number = [](const std::string& t) {
    return function_number(reinterpret_cast<const std::uint8_t*>(t.data()));
  };
  // Volume FFFF marks a function, and its number is the low half of the offset negated: FFFF gives
  // 1, FFFE gives 2, FFFD gives 3.
  EXPECT_EQ(number(target(0xFFFF, 0xFFFFFFFF)), 1);
  EXPECT_EQ(number(target(0xFFFF, 0x1234FFFE)), 2);  // the high half is not read
  EXPECT_EQ(number(target(0xFFFF, 0xFFFFFFFD)), 3);
  EXPECT_EQ(number(target(1, 0xFFFFFFFF)), std::nullopt);
}

}  // namespace
}  // namespace lumo::testing
