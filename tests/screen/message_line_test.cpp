/*
 * Checks row 24, where show_message lays a message over a standing hint. The tests follow the row
 * from its first drawing through messages that cover part or all of the hint, and back to the bare
 * hint after an empty message. They read text, attributes and cursor from the simulated video
 * memory.
 */
#include <string>

#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

// 56 blanks and 23 characters fill columns 0 to 78, so checks of the full row add a blank for
// column 79.
const std::string kHintLine = std::string(56, ' ') + "F6 to go back   F1-HELP";

TEST_F(ScreenTest, FirstEmptyMessageDrawsTheHintAndASecondChangesNothing) {
  fill_rows_with_letters();
  screen().show_message("");
  EXPECT_EQ(t.pc.row_text(24), kHintLine + " ");
  EXPECT_EQ(attr_letters(24, 0, 80), std::string(80, 'B'));
  EXPECT_EQ(t.pc.cursor_row(), 24);
  EXPECT_EQ(t.pc.cursor_col(), 1);

  // Written straight into video memory: a second empty message that redrew the row would wipe this
  // Z.
  t.pc.video()[24 * kRowBytes + 5 * 2] = 'Z';
  screen().show_message("");
  EXPECT_EQ(t.pc.char_at(24, 5), 'Z');
  EXPECT_EQ(t.pc.row_text(23), std::string(80, 'X'));
}

TEST_F(ScreenTest, MessageStaysUntilAnEmptyMessageClearsIt) {
  screen().show_message("");
  screen().show_message("Exit cancelled.");
  EXPECT_EQ(t.pc.row_trimmed(24), " Exit cancelled." + kHintLine.substr(16));
  EXPECT_EQ(t.pc.cursor_col(), 16);
  screen().show_message("");
  EXPECT_EQ(t.pc.row_trimmed(24), kHintLine);
  EXPECT_EQ(t.pc.cursor_col(), 1);
}

TEST_F(ScreenTest, SixtyCharacterMessageHidesTheStartOfTheHint) {
  // The message takes columns 1 to 60 and the hint's text starts at 56, so its first five
  // characters, "F6 to", are hidden.
  const std::string message(60, 'm');
  screen().show_message(message);
  EXPECT_EQ(t.pc.row_text(24), " " + message + " go back   F1-HELP ");
  EXPECT_EQ(t.pc.cursor_col(), 61);
  screen().show_message("");
  EXPECT_EQ(t.pc.row_text(24), kHintLine + " ");
}

TEST_F(ScreenTest, MessageLongerThanTheLineIsCutAtColumn79) {
  fill_rows_with_letters();
  std::string message;
  for (int i = 0; i < 120; ++i) message += static_cast<char>('a' + i % 26);
  screen().show_message(message);
  // Column 0 stays blank, which leaves room for 79 of the 120 characters; the cursor stops on
  // column 79 instead of wrapping.
  EXPECT_EQ(t.pc.row_text(24), " " + message.substr(0, 79));
  EXPECT_EQ(t.pc.row_text(23), std::string(80, 'X'));
  EXPECT_EQ(t.pc.cursor_col(), 79);
}

TEST_F(ScreenTest, MessageMarkupIsShownInTheBottomColor) {
  screen().show_message("Press [Y] to go");
  EXPECT_EQ(t.pc.row_trimmed(24).substr(0, 16), " Press  Y  to go");
  EXPECT_EQ(attr_letters(24, 0, 80), std::string(80, 'B'));
}

TEST_F(ScreenTest, MessageHomeWritesTheBlankOfColumnZero) {
  fill_rows_with_letters();
  screen().message_home();
  EXPECT_EQ(t.pc.row_text(24), " " + std::string(79, 'Y'));
  EXPECT_EQ(t.pc.attr_at(24, 0), kBottom);
  EXPECT_EQ(t.pc.cursor_row(), 24);
  EXPECT_EQ(t.pc.cursor_col(), 1);
}

}  // namespace
}  // namespace lumo::testing
