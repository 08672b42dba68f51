/*
 * Fills the window body with numbered lines of a 40-line document, scrolls it one row up or down,
 * and compares the window's own record (first and last shown line, fill_row, cursor) with the rows
 * on the emulated screen. The body is 24 rows, so 24 lines fill it exactly. A scroll leaves one
 * blank row with the cursor on it, and the next show_line fills that row.
 */
#include "tests/screen/plain_document.h"
#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

class WindowScrollTest : public ScreenTest {
 protected:
  void SetUp() override { open_plain_document(t, dir, 40); }

  // Shows lines first..first+count-1 from the top of a cleared body.
  void show_lines(int first, int count) {
    screen().win_clear();
    for (int n = first; n < first + count; ++n) t.reader.screen.show_line(line_pos(n));
  }

  const Window& w() { return screen().window(); }
  TempDir dir;
};

TEST_F(WindowScrollTest, ScrollDownOnAFullBodyDropsTheLastLine) {
  show_lines(5, 24);
  ASSERT_TRUE(screen().win_full());
  ASSERT_EQ(screen().win_last_shown(), line_pos(28));
  screen().win_scroll_down();
  EXPECT_EQ(screen().win_last_shown(), line_pos(27));
  EXPECT_EQ(w().fill_row, 23);
  EXPECT_EQ(t.pc.row_trimmed(0), "");
  EXPECT_EQ(t.pc.row_trimmed(1), numbered_line(5));
  EXPECT_EQ(t.pc.row_trimmed(23), numbered_line(27));

  t.reader.screen.show_line(line_pos(4));
  EXPECT_EQ(t.pc.row_trimmed(0), numbered_line(4));
  EXPECT_EQ(screen().win_first_shown(), line_pos(4));
  EXPECT_EQ(screen().win_last_shown(), line_pos(27));
  EXPECT_TRUE(screen().win_full());
}

TEST_F(WindowScrollTest, ScrollDownOnABodyThatIsNotFullKeepsTheLastLine) {
  show_lines(5, 10);
  screen().win_scroll_down();
  EXPECT_EQ(screen().win_last_shown(), line_pos(14));
  // Nothing fell off the bottom: the ten lines moved from rows 0-9 to rows 1-10.
  EXPECT_EQ(w().fill_row, 10);
  EXPECT_EQ(t.pc.row_trimmed(10), numbered_line(14));
}

TEST_F(WindowScrollTest, ScrollUpMakesRoomAtTheBottomAndMovesTheFirstLine) {
  show_lines(0, 24);
  screen().win_scroll_up();
  EXPECT_EQ(screen().win_first_shown(), line_pos(1));
  EXPECT_EQ(w().fill_row, 23);
  EXPECT_EQ(screen().win_cursor_row(), 23);
  EXPECT_EQ(t.pc.row_trimmed(0), numbered_line(1));
  EXPECT_EQ(t.pc.row_trimmed(23), "");
  t.reader.screen.show_line(line_pos(24));
  EXPECT_EQ(t.pc.row_trimmed(23), numbered_line(24));
  EXPECT_EQ(screen().win_last_shown(), line_pos(24));
  EXPECT_TRUE(screen().win_full());
}

TEST_F(WindowScrollTest, ScrollingUnderAHeaderMovesOnlyTheBody) {
  show_lines(0, 2);
  // The header lines must be on the screen before this call; the win_clear below then leaves rows
  // 0 and 1 alone.
  screen().win_set_header(2);
  screen().win_set_body_top(line_pos(2));
  screen().win_clear();
  for (int n = 2; n < 24; ++n) t.reader.screen.show_line(line_pos(n));
  ASSERT_TRUE(screen().win_full());
  screen().win_scroll_up();
  EXPECT_EQ(t.pc.row_trimmed(0), numbered_line(0));
  EXPECT_EQ(t.pc.row_trimmed(1), numbered_line(1));
  EXPECT_EQ(t.pc.row_trimmed(2), numbered_line(3));
  EXPECT_EQ(t.pc.row_trimmed(23), "");
  EXPECT_EQ(screen().win_first_shown(), line_pos(3));
  EXPECT_EQ(t.pc.cursor_row(), 23);
}

}  // namespace
}  // namespace lumo::testing
