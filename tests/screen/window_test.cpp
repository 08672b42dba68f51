/*
 * Checks the window's bookkeeping against the cells of the emulated screen, for the header,
 * clearing, putting lines, scrolling and highlighting. Window rows are counted from the top of the
 * body, screen rows from the top of the screen, so a header of n rows sets the two n apart. The
 * body ends at row 23, and row 24 is the message line. Lines are put directly with made-up
 * positions such as 201, without a document behind them.
 */
#include <string>

#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

class WindowTest : public ScreenTest {
 protected:
  const Window& w() { return screen().window(); }
};

TEST_F(WindowTest, HeaderMovesTheTopOfTheBodyAndBack) {
  screen().win_set_header(3);
  EXPECT_EQ(w().top, 3);
  EXPECT_EQ(w().header_rows, 3);
  screen().win_set_cursor(0, 0);
  // Rows 3 to 23 are left, 24 - 3 = 21, and body row 0 is screen row 3.
  EXPECT_EQ(screen().win_rows_left(), 21);
  EXPECT_EQ(t.pc.cursor_row(), 3);
  screen().win_set_header(0);
  EXPECT_EQ(w().top, 0);
  EXPECT_EQ(w().header_rows, 0);
  screen().win_set_cursor(0, 0);
  EXPECT_EQ(screen().win_rows_left(), 24);
  screen().win_set_cursor(5, 7);
  EXPECT_EQ(screen().win_cursor_row(), 5);
  EXPECT_EQ(screen().win_rows_left(), 19);
  EXPECT_EQ(t.pc.cursor_col(), 7);
}

TEST_F(WindowTest, ClearBlanksTheBodyButNotTheHeaderOrTheMessageLine) {
  fill_rows_with_letters();
  screen().win_set_header(2);
  screen().win_set_body_top(301);
  screen().win_clear();
  EXPECT_EQ(t.pc.row_text(1), std::string(80, 'B'));
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(t.pc.row_trimmed(row), "") << row;
  EXPECT_EQ(attr_letters(23, 0, 80), std::string(80, 'N'));
  EXPECT_EQ(t.pc.row_text(24), std::string(80, 'Y'));
  // Position 0 stands for no line shown. The body top set above is not part of what is cleared.
  EXPECT_EQ(screen().win_first_shown(), 0);
  EXPECT_EQ(screen().win_last_shown(), 0);
  EXPECT_EQ(screen().win_body_top(), 301);
  EXPECT_EQ(w().fill_row, 2);
  EXPECT_EQ(t.pc.cursor_row(), 2);
  EXPECT_EQ(t.pc.cursor_col(), 0);
}

TEST_F(WindowTest, PutLineFillsRowsAndTracksTheShownPositions) {
  screen().win_clear();
  // The text ends at the newline, and each bracket turns into a blank cell. Those blanks belong to
  // the link: column 5 is normal, columns 6 to 11 are highlighted.
  screen().win_put_line("first [link] line\nnot this", 201);
  EXPECT_EQ(screen().win_first_shown(), 201);
  EXPECT_EQ(screen().win_last_shown(), 201);
  screen().win_put_line("second", 230);
  EXPECT_EQ(t.pc.row_trimmed(0), "first  link  line");
  EXPECT_EQ(attr_letters(0, 5, 7), "NHHHHHH");
  EXPECT_EQ(t.pc.row_trimmed(1), "second");
  EXPECT_EQ(screen().win_first_shown(), 201);
  EXPECT_EQ(screen().win_last_shown(), 230);
  EXPECT_EQ(w().fill_row, 2);
  EXPECT_EQ(screen().win_cursor_row(), 2);
  EXPECT_EQ(t.pc.cursor_row(), 2);
  EXPECT_EQ(t.pc.cursor_col(), 0);
}

TEST_F(WindowTest, ScrollDownOnABodyThatIsNotFullKeepsLastShown) {
  screen().win_clear();
  screen().win_put_line("line 201", 201);
  screen().win_put_line("line 230", 230);
  screen().win_scroll_down();
  EXPECT_EQ(t.pc.row_trimmed(0), "");
  EXPECT_EQ(t.pc.row_trimmed(1), "line 201");
  EXPECT_EQ(t.pc.row_trimmed(2), "line 230");
  EXPECT_EQ(screen().win_last_shown(), 230);
  // Still two lines, though they now reach row 2; the blank row 0 is not counted until a line is
  // put there.
  EXPECT_EQ(w().fill_row, 2);
  EXPECT_EQ(screen().win_cursor_row(), 0);

  // The line put above the old first line becomes first_shown.
  screen().win_put_line("line 150", 150);
  EXPECT_EQ(t.pc.row_trimmed(0), "line 150");
  EXPECT_EQ(screen().win_first_shown(), 150);
  EXPECT_EQ(screen().win_last_shown(), 230);
  EXPECT_EQ(w().fill_row, 3);
}

TEST_F(WindowTest, ScrollingTheBodyLeavesTheHeaderRows) {
  screen().win_clear();
  screen().win_put_line("[Header]", 101);
  screen().win_set_header(1);
  screen().win_set_body_top(120);
  // With one header row, body row 0 is screen row 1, just below the header text.
  screen().win_set_cursor(0, 0);
  screen().win_put_line("body one", 120);
  screen().win_scroll_down();
  EXPECT_EQ(t.pc.row_trimmed(0), " Header");
  EXPECT_EQ(t.pc.row_trimmed(1), "");
  EXPECT_EQ(t.pc.row_trimmed(2), "body one");
}

TEST_F(WindowTest, HighlightCellsMarksTheBodyCellsWithoutRewritingThem) {
  fill_rows_with_letters();
  screen().win_set_header(3);
  // Body row 2 under three header rows is screen row 5, the row of F's. Both end columns are
  // included, so columns 9 and 20 keep their attribute, as does screen row 2.
  screen().highlight_cells(2, 10, 2, 19);
  EXPECT_EQ(t.pc.row_text(5), std::string(80, 'F'));
  EXPECT_EQ(attr_letters(5, 10, 10), std::string(10, 'S'));
  EXPECT_EQ(t.pc.attr_at(5, 9), 0x01);
  EXPECT_EQ(t.pc.attr_at(5, 20), 0x01);
  EXPECT_EQ(t.pc.attr_at(2, 10), 0x01);
  screen().unhighlight_cells(2, 10, 2, 19);
  EXPECT_EQ(attr_letters(5, 10, 10), std::string(10, 'N'));
}

}  // namespace
}  // namespace lumo::testing
