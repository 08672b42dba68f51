/*
 * Checks the layer that writes cells, attributes and modes to the simulated PC. Most tests first
 * fill the rows with letters, so that a moved, blanked or untouched row can be recognised by its
 * text, and its old attribute 0x01 tells kept cells from rewritten ones. Later tests turn to the
 * video mode, the character classes behind the markup, and the printer's status byte.
 */
#include "reader/print/printer_status.h"
#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

// The row is decided before the kind: from row 24 on, both kinds give the bottom colour. Raw kinds
// are pinned too: 0x107 gives the main colour, 0x00 and 0x01 the highlight.
TEST_F(ScreenTest, AttributeForGivesTheBottomLineBelowTheWindow) {
  struct Case {
    int row;
    int kind;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {24, ATTR_NORMAL, kBottom}, {24, ATTR_HIGHLIGHT, kBottom}, {25, ATTR_NORMAL, kBottom},
      {0, ATTR_NORMAL, kMain},    {23, ATTR_NORMAL, kMain},      {23, ATTR_HIGHLIGHT, kHighlight},
      {5, 0x01, kHighlight},      {5, 0x00, kHighlight},         {5, 0x107, kMain},
  };
  for (const Case& c : cases) EXPECT_EQ(video().attribute_for(c.row, c.kind), c.attr) << c.row << " " << c.kind;
}

TEST_F(ScreenTest, ScrollUpMovesRowsAndBlanksTheBottomRow) {
  fill_rows_with_letters();
  // Direction 0 moves up: row 2 takes the D of row 3, row 4 the F of row 5, and row 5 is blanked.
  // Attributes travel with their characters, and the cursor is left at the start of the blanked
  // row.
  video().scroll_rows(2, 5, 0);
  EXPECT_EQ(t.pc.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(t.pc.row_text(2), std::string(80, 'D'));
  EXPECT_EQ(t.pc.row_text(4), std::string(80, 'F'));
  EXPECT_EQ(t.pc.row_trimmed(5), "");
  EXPECT_EQ(attr_letters(5, 0, 80), std::string(80, 'N'));
  EXPECT_EQ(t.pc.attr_at(4, 0), 0x01);
  EXPECT_EQ(t.pc.row_text(6), std::string(80, 'G'));
  EXPECT_EQ(t.pc.cursor_row(), 5);
  EXPECT_EQ(t.pc.cursor_col(), 0);
}

TEST_F(ScreenTest, ScrollDownMovesRowsAndBlanksTheTopRow) {
  fill_rows_with_letters();
  // Direction 1 moves down, so the blank row and the cursor are at the top of the range instead.
  video().scroll_rows(2, 5, 1);
  EXPECT_EQ(t.pc.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(t.pc.row_trimmed(2), "");
  EXPECT_EQ(attr_letters(2, 0, 80), std::string(80, 'N'));
  EXPECT_EQ(t.pc.row_text(3), std::string(80, 'C'));
  EXPECT_EQ(t.pc.row_text(5), std::string(80, 'E'));
  EXPECT_EQ(t.pc.row_text(6), std::string(80, 'G'));
  EXPECT_EQ(t.pc.cursor_row(), 2);
  EXPECT_EQ(t.pc.cursor_col(), 0);
}

TEST_F(ScreenTest, ScrollOfTheWholeScreenStaysInsideVideoMemory) {
  fill_rows_with_letters();
  // After this, rows 1 to 24 hold A to X. The first scroll up brings A back to row 0, the second
  // brings B.
  video().scroll_rows(0, 24, 1);
  EXPECT_EQ(t.pc.row_text(24), std::string(80, 'X'));
  video().scroll_rows(0, 24, 0);
  video().scroll_rows(0, 24, 0);
  EXPECT_EQ(t.pc.row_text(0), std::string(80, 'B'));
  EXPECT_EQ(t.pc.row_trimmed(24), "");
  EXPECT_EQ(attr_letters(24, 0, 80), std::string(80, 'B'));  // the blank row is written with the normal kind
}

TEST_F(ScreenTest, MonochromeAdapterScrollsThroughTheBiosAndKeepsTheCursor) {
  // The mode must be set before anything is written through video, since the first write fixes the
  // segment.
  t.pc.set_video_mode(7);
  fill_rows_with_letters();
  video().set_cursor(10, 7);
  video().scroll_rows(2, 5, 0);
  EXPECT_EQ(video().video_segment(), kMonoSegment);
  EXPECT_EQ(t.pc.row_text(2), std::string(80, 'D'));
  EXPECT_EQ(t.pc.row_trimmed(5), "");
  EXPECT_EQ(attr_letters(5, 0, 80), std::string(80, 'N'));
  // Unlike the scrolls in colour mode, this one leaves the cursor where it was.
  EXPECT_EQ(t.pc.cursor_row(), 10);
  EXPECT_EQ(t.pc.cursor_col(), 7);
}

TEST_F(ScreenTest, VideoSegmentIsFixedByTheFirstWrite) {
  EXPECT_EQ(video().video_segment(), 0);
  video().set_cursor(24, 0);
  video().put_text("x");
  EXPECT_EQ(video().video_segment(), kColorSegment);
  // A mode change after the first write is not noticed: the segment stays the colour one.
  t.pc.set_video_mode(7);
  video().put_text("y");
  EXPECT_EQ(video().video_segment(), kColorSegment);
}

TEST_F(ScreenTest, FillAttributesKeepsCharactersAndIsClipped) {
  fill_rows_with_letters();
  // Both corners are included. Column 95 is cut to 79; without that, the fill of row 2 would run
  // on into the start of row 3.
  video().fill_attributes(1, 70, 2, 95, 0x5A);
  for (int row : {1, 2}) {
    EXPECT_EQ(t.pc.row_text(row), std::string(80, static_cast<char>('A' + row)));
    EXPECT_EQ(t.pc.attr_at(row, 69), 0x01);
    for (int col = 70; col < 80; ++col) EXPECT_EQ(t.pc.attr_at(row, col), 0x5A) << row << "," << col;
  }
  EXPECT_EQ(t.pc.attr_at(3, 0), 0x01);
  EXPECT_EQ(t.pc.attr_at(0, 79), 0x01);
  video().fill_attributes(24, 0, 30, 79, 0x33);  // rows past 24 are not there
  EXPECT_EQ(t.pc.attr_at(24, 79), 0x33);
}

TEST_F(ScreenTest, ClearOperationsUseTheirColors) {
  fill_rows_with_letters();
  video().clear_rows(3, 4);
  EXPECT_EQ(t.pc.row_trimmed(3), "");
  EXPECT_EQ(attr_letters(4, 0, 80), std::string(80, 'N'));
  EXPECT_EQ(t.pc.row_text(5), std::string(80, 'F'));

  video().set_cursor(24, 10);
  // Clears from the cursor's column to the end of the row without moving the cursor; columns 0 to
  // 9 keep their letters and attributes.
  video().clear_to_eol();
  EXPECT_EQ(t.pc.row_text(24), std::string(10, 'Y') + std::string(70, ' '));
  EXPECT_EQ(t.pc.attr_at(24, 9), 0x01);
  EXPECT_EQ(attr_letters(24, 10, 70), std::string(70, 'B'));
  EXPECT_EQ(t.pc.cursor_row(), 24);
  EXPECT_EQ(t.pc.cursor_col(), 10);

  video().clear_screen();
  EXPECT_EQ(t.pc.screen_text(), std::string(24, '\n'));
  // A full clear uses 0x07, not the main colour that clear_rows takes from the colour set.
  EXPECT_EQ(t.pc.attr_at(12, 40), 0x07);
}

TEST_F(ScreenTest, ScreenInitTakesModeThreeAndTheBorderAndRestoreGivesTheModeBack) {
  t.reader.colors.colors().border = 0x04;
  t.pc.set_video_mode(7);
  // Switched on beforehand to show that screen_init turns it off again.
  video().set_bar_terminator(true);
  video().screen_init();
  EXPECT_EQ(t.pc.video_mode(), 3);
  EXPECT_EQ(t.pc.display_page(), 0);
  EXPECT_EQ(t.pc.border(), 0x04);
  EXPECT_EQ(video().char_class('|'), CC_TEXT);
  video().screen_restore();
  EXPECT_EQ(t.pc.video_mode(), 7);
  video().set_border(0);  // does nothing outside mode 3
  EXPECT_EQ(t.pc.border(), 0x04);
}

// The bar is the one character here whose class depends on a switch. Tab and 0xFF are plain text,
// although other codes such as 0x1E and 0xFA stand for a blank.
TEST_F(ScreenTest, CharClassesOfTheMarkup) {
  const std::pair<int, CharClass> cases[] = {
      {0x00, CC_END},     {0x0A, CC_END},   {0x0D, CC_END},   {0x14, CC_END},    {0x1F, CC_END},
      {0x08, CC_ERASE},   {0x1E, CC_BLANK}, {0xFA, CC_BLANK}, {'\\', CC_ESCAPE}, {'[', CC_MARK_ON},
      {']', CC_MARK_OFF}, {'|', CC_TEXT},   {0x09, CC_TEXT},  {0xFF, CC_TEXT},   {' ', CC_TEXT},
  };
  for (const auto& [c, cls] : cases) EXPECT_EQ(video().char_class(static_cast<std::uint8_t>(c)), cls) << c;
  video().set_bar_terminator(true);
  EXPECT_EQ(video().char_class('|'), CC_END);
  video().set_bar_terminator(false);
  EXPECT_EQ(video().char_class('|'), CC_TEXT);
}

TEST_F(ScreenTest, PrinterReadyOnlyForTheReadyStatuses) {
  // 0xD0 is the ready 0x90 with 0x40 added, and 0x30 is the ready 0x10 with 0x20 added; either
  // extra bit makes the printer not ready. A status of 0x00 is not ready either.
  const std::pair<std::uint8_t, bool> cases[] = {{0x90, true},  {0x80, true},  {0x10, true},
                                                 {0xD0, false}, {0x30, false}, {0x00, false}};
  for (const auto& [status, ready] : cases) {
    t.pc.set_printer_status(status);
    EXPECT_EQ(printer_ready(t.pc), ready) << int(status);
  }
}

}  // namespace
}  // namespace lumo::testing
