/*
 * Checks how marked-up text becomes screen cells. The table sends strings through put_text and
 * compares the returned end character, the row's text, its attributes and the cursor. The single
 * tests then cover what a table row cannot: state between calls, clipping at the screen's edges,
 * the length of a span, and the neighbours put_char, write_text and text_has_char.
 */
#include <string>
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

struct PutTextCase {
  const char* name;
  std::string text;
  bool bar_ends;
  std::string shown;  // row 0, trailing blanks cut
  std::string attrs;  // attribute letters of the shown cells
  // What put_text returns: the character that stopped it, or 0 when the text ran out. A NUL in the
  // text gives 0 as well, so the two cannot be told apart.
  std::uint8_t ended_by;
  int cursor_col;
};

class PutTextTable : public ScreenTest, public ::testing::WithParamInterface<PutTextCase> {};

TEST_P(PutTextTable, Cells) {
  const PutTextCase& c = GetParam();
  // Set for each case because the switch decides whether '|' is shown as text or ends it.
  video().set_bar_terminator(c.bar_ends);
  video().set_cursor(0, 0);
  EXPECT_EQ(video().put_text(c.text), c.ended_by);
  EXPECT_EQ(t.pc.row_trimmed(0), c.shown);
  // The length of attrs sets how many cells are compared, so a case can include blanks that the
  // trimmed text no longer shows.
  EXPECT_EQ(attr_letters(0, 0, static_cast<int>(c.attrs.size())), c.attrs);
  EXPECT_EQ(t.pc.cursor_row(), 0);
  EXPECT_EQ(t.pc.cursor_col(), c.cursor_col);
  EXPECT_EQ(t.pc.row_trimmed(1), "");
}

// In "go [here] now" each bracket takes a cell, shown as a highlighted blank: three normal cells,
// six highlighted, four normal, cursor at 13. In "ab\bc" the erase steps back to column 1 and
// blanks it, then 'c' lands there, so the cursor ends at 2. A backslash before an end character
// does not escape it. Strings holding a NUL need an explicit length, and literals are split after
// \x14 and \x1f because the following 'c' and 'd' would be read as more hex digits.
const PutTextCase kPutTextCases[] = {
    {"EscapedBracketIsPlain", "a\\[b", false, "a[b", "NNN", 0, 3},
    {"EraseBlanksThePreviousCell", "ab\bc", false, "ac", "NN", 0, 2},
    {"EraseLeavesCursorOnTheBlank", "ab\b", false, "a", "NN", 0, 1},
    {"BarIsTextWhileOff", "x|y", false, "x|y", "NNN", 0, 3},
    {"BarEndsWhileOn", "x|y", true, "x", "N", '|', 1},
    {"CarriageReturnEnds", std::string("ab\rcd"), false, "ab", "NN", '\r', 2},
    {"LineFeedEnds", std::string("ab\ncd"), false, "ab", "NN", '\n', 2},
    {"NulEnds", std::string("ab\0cd", 5), false, "ab", "NN", 0, 2},
    {"Code14Ends",
     std::string("ab\x14"
                 "cd"),
     false, "ab", "NN", 0x14, 2},
    {"Code1FEnds",
     std::string("ab\x1f"
                 "cd"),
     false, "ab", "NN", 0x1F, 2},
    {"BlankMarks",
     std::string("a\x1e"
                 "b\xfa"
                 "c"),
     false, "a b c", "NNNNN", 0, 5},
    {"BracketsHighlightTheWord", "go [here] now", false, "go  here  now", "NNNHHHHHHNNNN", 0, 13},
    {"HighlightedBlankMarkOff", "[a]", false, " a", "HHH", 0, 3},
    {"HighlightLastsToTheEnd", "[ab", false, " ab", "HHH", 0, 3},
    {"EscapeShowsAnyClass",
     "\\]\\\x08"
     "x",
     false, "]\x08x", "NNN", 0, 3},
    {"EscapedBarShownWhileOn", "a\\|b|c", true, "a|b", "NNN", '|', 3},
    {"BackslashAtTheEndEndsIt", "ab\\", false, "ab", "NN", 0, 2},
    {"BackslashBeforeLineFeedEndsIt", "ab\\\ncd", false, "ab", "NN", '\n', 2},
    {"BackslashBeforeNulEndsIt", std::string("ab\\\0cd", 6), false, "ab", "NN", 0, 2},
    {"EraseAtColumnZeroDoesNothing", "\bx", false, "x", "N", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Markup, PutTextTable, ::testing::ValuesIn(kPutTextCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The unclosed '[' highlights its own blank, 'a' and 'b', but the 'c' of the next call is normal
// again.
TEST_F(ScreenTest, PutTextStartsEveryCallInTheNormalKind) {
  video().set_cursor(3, 0);
  video().put_text("[ab");
  video().put_text("c");
  EXPECT_EQ(t.pc.row_trimmed(3), " abc");
  EXPECT_EQ(attr_letters(3, 0, 4), "HHHN");
}

TEST_F(ScreenTest, PutTextWritesOnTheCursorRowFromTheCursorColumn) {
  fill_rows_with_letters();
  video().set_cursor(7, 10);
  video().put_text("xyz");
  // The H's here are the fill letter of row 7, not attribute letters.
  EXPECT_EQ(t.pc.row_text(7).substr(8, 7), "HHxyzHH");
  EXPECT_EQ(t.pc.cursor_col(), 13);
}

TEST_F(ScreenTest, PutTextOnTheMessageLineUsesTheBottomColorForBothKinds) {
  video().set_cursor(24, 0);
  video().put_text("a[b]c");
  EXPECT_EQ(t.pc.row_trimmed(24), "a b c");
  EXPECT_EQ(attr_letters(24, 0, 5), "BBBBB");
}

TEST_F(ScreenTest, PutTextIsClippedAtColumn79) {
  fill_rows_with_letters();
  video().set_cursor(3, 77);
  // Only 'a', 'b' and 'c' fit, in columns 77 to 79. Everything after them, markup and erases
  // included, must leave those cells alone; an erase that still worked would blank 'c'.
  EXPECT_EQ(video().put_text("abcdefg\\x[y]\x1e"
                             "z\b\bq"),
            0);
  EXPECT_EQ(t.pc.row_text(3).substr(76), "Dabc");
  EXPECT_EQ(t.pc.row_text(4), std::string(80, 'E'));
  EXPECT_EQ(t.pc.cursor_col(), 79);
}

TEST_F(ScreenTest, PutTextOnTheLastRowNeverLeavesVideoMemory) {
  video().set_cursor(24, 70);
  // Row 24 is the last one, so text running on past column 79 would leave the screen's memory.
  const std::string long_text(300, 'w');
  video().put_text(long_text);
  EXPECT_EQ(t.pc.row_text(24).substr(70), std::string(10, 'w'));
}

TEST_F(ScreenTest, EraseAtColumnZeroLeavesThePreviousRow) {
  fill_rows_with_letters();
  video().set_cursor(5, 0);
  video().put_text("\b\bz");
  // In memory the cell before row 5, column 0 is row 4, column 79; an erase that stepped back
  // blindly would blank it.
  EXPECT_EQ(t.pc.char_at(4, 79), 'E');
  EXPECT_EQ(t.pc.char_at(5, 0), 'z');
}

TEST_F(ScreenTest, PutTextReadsNoFurtherThanTheSpan) {
  // The text's end is the end of the span even when the bytes after it would go on.
  const std::uint8_t bytes[] = {'a', '\\', 'b', 'c'};
  video().set_cursor(0, 0);
  // The span ends on the backslash, so the escape must not fetch the 'b' that lies behind it in
  // the array.
  EXPECT_EQ(video().put_text(std::span<const std::uint8_t>(bytes, 2)), 0);
  EXPECT_EQ(t.pc.row_trimmed(0), "a");
}

TEST_F(ScreenTest, PutCharShowsOneMarkedCell) {
  video().set_cursor(2, 4);
  video().put_char('x');
  // The bracket takes a blank cell at column 5, so two erases are needed to come back to column 4.
  video().put_char('[');
  video().put_char('\b');
  video().put_char('\b');
  EXPECT_EQ(t.pc.row_trimmed(2), "");
  EXPECT_EQ(attr_letters(2, 4, 2), "NN");
  EXPECT_EQ(t.pc.cursor_col(), 4);
}

TEST_F(ScreenTest, WriteTextInterpretsNothingAndKeepsTheCursor) {
  video().set_cursor(0, 0);
  const std::uint8_t bytes[] = {'[', 0x00, '\\', 0x0A};
  video().write_text(2, 3, bytes, ATTR_HIGHLIGHT);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.pc.char_at(2, 3 + i), bytes[i]);
  EXPECT_EQ(attr_letters(2, 3, 4), "HHHH");
  EXPECT_EQ(t.pc.cursor_row(), 0);
  EXPECT_EQ(t.pc.cursor_col(), 0);
}

TEST_F(ScreenTest, WriteTextOutsideTheScreenWritesNothing) {
  fill_rows_with_letters();
  const auto before = t.pc.video();
  video().write_text(25, 0, text_bytes("abc"), ATTR_NORMAL);
  video().write_text(-1, 0, text_bytes("abc"), ATTR_NORMAL);
  // Clipped on the left, not dropped: 'a' and 'b' fall on columns -2 and -1, while 'c' lands in
  // column 0. It is the one cell the four calls change.
  video().write_text(3, -2, text_bytes("abc"), ATTR_NORMAL);
  video().write_text(3, 80, text_bytes("abc"), ATTR_NORMAL);
  auto expected = before;
  expected[3 * kRowBytes] = 'c';
  expected[3 * kRowBytes + 1] = kMain;
  EXPECT_EQ(t.pc.video(), expected);
}

struct HasCharCase {
  std::uint8_t c;
  std::string text;
  bool bar_ends;
  bool found;
};

// The end character itself can be found: '|' in "a|x" counts while the bar ends text, yet the 'x'
// behind it does not.
TEST_F(ScreenTest, TextHasCharStopsAtTheEndCharacter) {
  const HasCharCase cases[] = {
      {'b', "abc", false, true},    {'c', "ab\ncd", false, false},
      {'x', "a|x", true, false},    {'x', "a|x", false, true},
      {'|', "a|x", true, true},     {'z', "", false, false},
      {'d', "ab\rd", false, false}, {'c', std::string("ab\0c", 4), false, false},
  };
  for (const HasCharCase& c : cases) {
    video().set_bar_terminator(c.bar_ends);
    EXPECT_EQ(video().text_has_char(c.c, c.text), c.found) << c.text << " " << c.c;
  }
}

}  // namespace
}  // namespace lumo::testing
