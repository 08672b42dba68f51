// The link cursor of menus and the line cursor of indexes and lists.
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Tests the two kinds of cursor by the rows and columns highlighted on the screen. A menu's cursor
// steps through its link table, while an index or list has one that steps through its selectable
// lines. Each test gives open() the entry document, which writes the library and starts the
// reader, and then presses keys. The texts are sized so that a link or line lies just inside or
// just outside the 24 rows, and the expected rows depend on those counts.
class Cursor : public Scenario {
 protected:
  void open(hdx::Document entry) {
    // The entry is always named Main, whatever the caller gave, to match the entry name below.
    // Other is there for the links to point to.
    entry.name = "Main";
    write(one_volume({std::move(entry), {.name = "Other", .text = "Other text.\n"}}, "Main"));
    start();
  }
};

TEST_F(Cursor, LinkHighlightCoversTheMarkAndItsDescription) {
  open({.kind = Kind::Menu,
        .links = {{"A", "Other"}, {"B", "Other"}, {"C", "Other"}, {"D", "Other"}},
        .text = "  <A> Apples and pears  <B> Bananas\n<C> <D> text\n"});
  // The mark starts in column 2 and "pears" ends in column 21. The highlight takes two more cells
  // on each side, giving 0 to 23, and stops short of the mark of B in column 24.
  EXPECT_EQ(cursor_columns(0), "0-23");
  EXPECT_EQ(t.pc.attr_at(0, 24), kMain);
  press({key::Down});
  EXPECT_EQ(cursor_columns(0), "22-36");
  press({key::Right});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  // C starts in column 0, so nothing can be added on the left, and the mark of D in column 4 ends
  // it on the right.
  EXPECT_EQ(cursor_columns(1), "0-3");
  press({key::Up});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0});
  EXPECT_EQ(cursor_columns(0), "22-36");
}

TEST_F(Cursor, LinksFollowTheTableOrderAndWrapWhenAllIsShown) {
  open({.kind = Kind::Menu, .links = {{"B", "Other"}, {"A", "Other"}}, .text = "<A> first\n<B> second\n"});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "B comes first in the table";
  press({key::Down});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0});
  press({key::Down});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "wrapped to the first entry";
  press({key::Up});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0});
  press({key::End});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0}) << "End puts the cursor on the last entry";
}

TEST_F(Cursor, OnALongMenuDownScrollsAndTriesAgain) {
  std::string text =
      numbered_lines(4) + "<A> first\n" + numbered_lines(19, "More") + "<B> second\n" + numbered_lines(10, "Tail");
  open({.kind = Kind::Menu, .links = {{"A", "Other"}, {"B", "Other"}}, .text = text});
  EXPECT_EQ(cursor_rows(), std::vector<int>{4});
  press({key::Down});
  EXPECT_EQ(row(0), "Line 2");
  EXPECT_EQ(cursor_rows(), std::vector<int>{23});
  EXPECT_EQ(row(23), "<B> second");
  // The scroll moved the line of A up to row 3, where its highlight must not remain.
  EXPECT_EQ(cursor_columns(3), "") << "the old highlight is gone";
}

TEST_F(Cursor, SpaceAndTabScrollTheMenuUnderTheCursor) {
  open({.kind = Kind::Menu,
        .links = {{"A", "Other"}, {"B", "Other"}},
        .text = numbered_lines(2) + "<A> first\n" + numbered_lines(30, "More") + "<B> second\n"});
  EXPECT_EQ(cursor_rows(), std::vector<int>{2});
  // Each Space scrolls by one line, so two bring A from row 2 to row 0 and a third takes it off
  // the screen.
  press({key::Space, key::Space});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0}) << "the highlight moves with the text";
  press({key::Space});
  EXPECT_TRUE(cursor_rows().empty()) << "no mark left on the screen";
  // The selection itself is kept while its mark is out of sight, so Tab, scrolling back, can
  // highlight it again.
  EXPECT_EQ(t.reader.viewer.select_pos(), 0);
  press({key::Tab});
  EXPECT_EQ(cursor_rows(), std::vector<int>{0}) << "the mark came back at the top";
}

std::string index_entries(int count) {
  // The title takes row 0, so Entry n starts out in row n.
  std::string text = "[Index]\n";
  for (int i = 1; i <= count; ++i) text += "- Entry " + std::to_string(i) + " -> Other\n";
  return text;
}

TEST_F(Cursor, LineCursorWalksTheSelectableLinesOfAnIndex) {
  open({.kind = Kind::Index, .text = index_entries(40)});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  EXPECT_EQ(cursor_columns(1), "1-78");
  // From row 1, 22 steps reach row 23 without scrolling; the next one has to scroll.
  std::vector<KeyCode> downs(22, key::Down);
  press(downs);
  EXPECT_EQ(cursor_rows(), std::vector<int>{23});
  EXPECT_EQ(row(1), "    Entry 1");
  press({key::Down});
  EXPECT_EQ(row(1), "    Entry 2") << "the last shown line scrolls up one row";
  EXPECT_EQ(row(23), "    Entry 24");
  EXPECT_EQ(cursor_rows(), std::vector<int>{23});
  press({key::Left});
  EXPECT_EQ(cursor_rows(), std::vector<int>{22});
  press({key::PgDn});
  // PgDn keeps the last line shown, so Entry 24 goes from row 23 to row 1.
  EXPECT_EQ(row(1), "    Entry 24");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "a page move starts at the first selectable line";
  press({key::End});
  EXPECT_EQ(row(23), "    Entry 40");
  EXPECT_EQ(cursor_rows(), std::vector<int>{23});
}

TEST_F(Cursor, DownWithNothingSelectedScrollsUntilALineCanBeSelected) {
  std::string text = "[Index]\n";
  for (int i = 1; i <= 30; ++i) text += "  note " + std::to_string(i) + "\n";
  open({.kind = Kind::Index, .text = text + "- Apple -> Other\n- Banana -> Other\n"});
  EXPECT_TRUE(cursor_rows().empty());
  // The title and notes 1 to 23 fill the window. Seven Downs bring up notes 24 to 30, which cannot
  // be selected, and the eighth brings Apple into row 23.
  std::vector<KeyCode> downs(7, key::Down);
  press(downs);
  EXPECT_TRUE(cursor_rows().empty());
  press({key::Down});
  EXPECT_EQ(row(23), "    Apple");
  EXPECT_EQ(cursor_rows(), std::vector<int>{23});
}

TEST_F(Cursor, LinesBeginningWithABlankOrABracketArePassedOver) {
  open({.kind = Kind::List, .text = "[Pick one]\n- One -> Other\n  indented\n[bracketed]\n- Two -> Other\n"});
  // The title is row 0, One row 1 and Two row 4. The indented and the bracketed line between them
  // are skipped in both directions.
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  press({key::Down});
  EXPECT_EQ(cursor_rows(), std::vector<int>{4});
  press({key::Down});
  // Unlike the link cursor of a menu shown whole, the line cursor does not wrap to the top.
  EXPECT_EQ(cursor_rows(), std::vector<int>{4}) << "nothing further down";
  press({key::Up});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
}

}  // namespace
}  // namespace lumo::testing
