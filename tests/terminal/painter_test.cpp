// The bytes the painter sends, on a terminal described by hand: only the
// cells that changed, cursor movement only where the next cell is not where
// the last one left the cursor, attributes only when they change.
#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumo {
namespace {

TerminalCaps ansi_terminal() {
  TerminalCaps caps;
  caps.cursor_to = "\033[%i%p1%d;%p2%dH";
  caps.plain = "\033[m";
  caps.bold_on = "\033[1m";
  caps.blink_on = "\033[5m";
  caps.reverse_on = "\033[7m";
  caps.foreground = "\033[3%p1%dm";
  caps.background = "\033[4%p1%dm";
  caps.clear_all = "\033[H\033[2J";
  caps.margin_wraps = true;
  caps.wrap_delayed = true;
  caps.color_count = 8;
  return caps;
}

VideoMemory blank_screen() {
  VideoMemory video{};
  for (int i = 0; i < kVideoBytes; i += 2) {
    video[static_cast<std::size_t>(i)] = ' ';
    video[static_cast<std::size_t>(i + 1)] = 0x07;
  }
  return video;
}

void put(VideoMemory& video, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const auto i = static_cast<std::size_t>(row * kRowBytes + col * 2);
  video[i] = ch;
  video[i + 1] = attr;
}

// A painter that has sent a blank screen, cursor at the top left.
struct PaintedScreen {
  explicit PaintedScreen(TerminalCaps c = ansi_terminal(), bool utf8 = true, int rows = 25, int cols = 80)
      : caps(std::move(c)), painter(caps, utf8, ColorDepth::kEight) {
    painter.set_size(rows, cols);
    first = std::string(painter.paint(video, 0, 0, 0));
  }
  std::string repaint(int cursor_row = 0, int cursor_col = 0) {
    return std::string(painter.paint(video, 0, cursor_row, cursor_col));
  }
  TerminalCaps caps;
  Painter painter;
  VideoMemory video = blank_screen();
  std::string first;
};

TEST(Painter, FirstPaintClearsAndSendsEveryCell) {
  PaintedScreen screen;
  const std::string& out = screen.first;
  EXPECT_EQ(out.rfind("\033[m\033[H\033[2J", 0), 0u);
  // One style for the whole screen, one move per row after the first (the
  // cursor is unknown after the last column), and the cursor brought home.
  EXPECT_EQ(out.find("\033[m\033[37m\033[40m"), 10u);
  std::size_t spaces = 0;
  for (char c : out) spaces += c == ' ';
  EXPECT_EQ(spaces, 25u * 80u);
  EXPECT_NE(out.find("\033[25;1H"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 6), "\033[1;1H");
}

TEST(Painter, OnlyChangedCellsAreSent) {
  PaintedScreen screen;
  EXPECT_EQ(screen.repaint(), "");
  put(screen.video, 5, 10, 'X', 0x07);
  EXPECT_EQ(screen.repaint(), "\033[6;11HX\033[1;1H");
  // Neighbours follow without a cursor movement; the cursor is left where
  // the reader put it.
  put(screen.video, 3, 0, 'a', 0x07);
  put(screen.video, 3, 1, 'b', 0x07);
  put(screen.video, 3, 2, 'c', 0x07);
  EXPECT_EQ(screen.repaint(3, 3), "\033[4;1Habc");
  EXPECT_EQ(screen.repaint(3, 3), "");
}

// A short run of unchanged cells in the same attribute is written again
// rather than skipped with a cursor movement; a longer one, or one in
// another attribute, is skipped.
TEST(Painter, ShortGapsAreWrittenLongOnesSkipped) {
  PaintedScreen screen;
  const std::string word = "Press Y or Enter";
  for (std::size_t i = 0; i < word.size(); ++i)
    if (word[i] != ' ') put(screen.video, 24, 1 + static_cast<int>(i), static_cast<std::uint8_t>(word[i]), 0x07);
  put(screen.video, 24, 30, 'Z', 0x07);
  EXPECT_EQ(screen.repaint(), "\033[25;2HPress Y or Enter\033[25;31HZ\033[1;1H");

  put(screen.video, 10, 1, '-', 0x70);  // a gap cell in another attribute
  EXPECT_EQ(screen.repaint(), "\033[11;2H\033[m\033[30m\033[47m-\033[1;1H");
  put(screen.video, 10, 0, 'a', 0x07);
  put(screen.video, 10, 2, 'b', 0x07);
  EXPECT_EQ(screen.repaint(), "\033[11;1H\033[m\033[37m\033[40ma\033[11;3Hb\033[1;1H");
}

TEST(Painter, AttributesAreSentWhenTheyChange) {
  PaintedScreen screen;
  put(screen.video, 0, 0, 'A', 0x1E);  // yellow on blue: bright as bold
  put(screen.video, 0, 1, 'B', 0x1E);
  put(screen.video, 0, 2, 'C', 0xF0);  // blinking black on white
  put(screen.video, 0, 3, 'D', 0x07);
  // The cursor is at the top left already: no movement.
  EXPECT_EQ(screen.repaint(0, 4),
            "\033[m\033[1m\033[33m\033[44mAB\033[m\033[5m\033[30m\033[47mC\033[m\033[37m\033[40mD");
}

// A terminal that may not move the cursor with attributes on gets them
// switched off first, and set again for the next cell.
TEST(Painter, AttributesOffBeforeAMoveWhereTheTerminalNeedsIt) {
  TerminalCaps caps = ansi_terminal();
  caps.moves_in_style = false;
  PaintedScreen screen(caps);
  put(screen.video, 2, 0, 'A', 0x07);
  EXPECT_EQ(screen.repaint(2, 1), "\033[m\033[3;1H\033[m\033[37m\033[40mA");
}

TEST(Painter, TheLastCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalCaps caps = ansi_terminal();
  caps.wrap_delayed = false;
  PaintedScreen screen(caps);
  // Row 25 ends at column 79: 79 blanks after its move.
  const std::string& out = screen.first;
  const std::size_t last_row = out.find("\033[25;1H");
  ASSERT_NE(last_row, std::string::npos);
  EXPECT_EQ(out.substr(last_row + 7, 80), std::string(79, ' ') + "\033");
  put(screen.video, 24, 79, 'Z', 0x07);
  EXPECT_EQ(screen.repaint(), "");
  // On a bigger terminal the cell is not the terminal's last, so it is sent.
  PaintedScreen wider(caps, true, 25, 81);
  put(wider.video, 24, 79, 'Z', 0x07);
  EXPECT_EQ(wider.repaint(), "\033[25;80HZ\033[1;1H");
}

TEST(Painter, GlyphsAsUtf8OrThroughLineDrawing) {
  PaintedScreen utf8;
  put(utf8.video, 0, 0, 0xC4, 0x07);  // horizontal line
  put(utf8.video, 0, 1, 0x82, 0x07);  // e acute
  EXPECT_EQ(utf8.repaint(0, 2), "\u2500\u00e9");

  TerminalCaps caps = ansi_terminal();
  caps.line_drawing_on = "\033(0";
  caps.line_drawing_off = "\033(B";
  caps.line_drawing_map['q'] = 'q';
  PaintedScreen narrow(caps, false);
  put(narrow.video, 0, 0, 0xC4, 0x07);
  put(narrow.video, 0, 1, 0xC4, 0x07);
  put(narrow.video, 0, 2, 'A', 0x07);
  EXPECT_EQ(narrow.repaint(0, 3), "\033(0qq\033(BA");

  // Without a line-drawing set the ASCII look-alike is sent.
  PaintedScreen plain(ansi_terminal(), false);
  put(plain.video, 0, 0, 0xC4, 0x07);
  EXPECT_EQ(plain.repaint(0, 1), "-");
}

TEST(Painter, BorderOutsideTheScreen) {
  PaintedScreen big(ansi_terminal(), true, 26, 81);
  // Column 81 of the first row and all of row 26 in the border colour
  // (black: on 8 colours a blank in white on black, as the screen's blanks).
  EXPECT_NE(big.first.find("\033[1;81H \033[2;81H "), std::string::npos);
  EXPECT_NE(big.first.find("\033[26;1H" + std::string(81, ' ')), std::string::npos);
  // A new border colour sends the border cells alone: 25 + 81 blanks in blue.
  const std::string blue(big.painter.paint(big.video, 1, 0, 0));
  EXPECT_EQ(blue.find("\033[1;81H\033[m\033[37m\033[44m "), 0u);
  std::size_t spaces = 0;
  for (char c : blue) spaces += c == ' ';
  EXPECT_EQ(spaces, 25u + 81u);
}

// On a terminal of 29 x 90 the screen starts at row 3, column 6 (1-based):
// two rows above it and two below, five columns left and five right.
TEST(Painter, ScreenCentredInTheBorderOnABiggerTerminal) {
  const TerminalCaps caps = ansi_terminal();
  Painter painter(caps, true, ColorDepth::kEight);
  painter.set_size(29, 90);
  VideoMemory video = blank_screen();
  put(video, 0, 0, 'A', 0x07);
  put(video, 24, 79, 'Z', 0x07);
  const std::string out(painter.paint(video, 1, 10, 20));
  EXPECT_NE(out.find("\033[3;6H\033[m\033[37m\033[40mA"), std::string::npos) << "the top left cell";
  EXPECT_NE(out.find("\033[27;6H" + std::string(79, ' ') + "Z"), std::string::npos) << "the bottom right cell";
  EXPECT_EQ(out.substr(out.size() - 8), "\033[13;26H") << "the cursor moves with the screen";
  // The border in blue, sent after the screen: all of rows 1, 2, 28 and 29,
  // and five cells on either side of each of the 25 screen rows.
  const std::size_t blue = out.find("\033[44m");
  ASSERT_NE(blue, std::string::npos);
  EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(blue), out.end(), ' '), 4 * 90 + 25 * 10);
  EXPECT_NE(out.find("\033[3;1H     \033[3;86H     \033[4;1H"), std::string::npos) << "beside the first row";
  // A changed cell goes to its place in the middle.
  put(video, 5, 10, 'X', 0x07);
  EXPECT_EQ(painter.paint(video, 1, 10, 20), "\033[8;16H\033[m\033[37m\033[40mX\033[13;26H");
}

// Not centred: on the same 29 x 90 terminal the screen starts at row 1,
// column 1, and the border fills the ten columns right of each screen row
// and the four rows below it.
TEST(Painter, ScreenAtTheTopLeftWhenNotCentred) {
  const TerminalCaps caps = ansi_terminal();
  Painter painter(caps, true, ColorDepth::kEight);
  painter.set_centred(false);
  painter.set_size(29, 90);
  VideoMemory video = blank_screen();
  put(video, 0, 0, 'A', 0x07);
  put(video, 24, 79, 'Z', 0x07);
  const std::string out(painter.paint(video, 1, 10, 20));
  EXPECT_NE(out.find("\033[m\033[37m\033[40mA"), std::string::npos);
  EXPECT_EQ(out.find("\033[3;6H"), std::string::npos) << "nothing at the centred place";
  EXPECT_NE(out.find("\033[25;1H" + std::string(79, ' ') + "Z"), std::string::npos) << "the bottom right cell";
  EXPECT_EQ(out.substr(out.size() - 8), "\033[11;21H") << "the cursor where the screen puts it";
  const std::size_t blue = out.find("\033[44m");
  ASSERT_NE(blue, std::string::npos);
  EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(blue), out.end(), ' '), 4 * 90 + 25 * 10);
  // Right of the first row without a move: the cursor stands there after its 80 cells.
  EXPECT_EQ(out.find("\033[44m          \033[2;81H          \033[3;81H"), blue) << "beside the first rows";
  put(video, 5, 10, 'X', 0x07);
  EXPECT_EQ(painter.paint(video, 1, 10, 20), "\033[6;11H\033[m\033[37m\033[40mX\033[11;21H");
}

// Smaller than 80x25 in either direction: the notice alone, centred and
// broken at blanks where the terminal is narrow; nothing of the screen, and
// no bytes while the screen changes.
TEST(Painter, OnlyTheNoticeOnATerminalTooSmall) {
  const struct {
    int rows, cols;
    std::vector<std::string> moves_and_lines;
  } cases[] = {
      {20, 70, {"\033[10;5H", "lumo needs a terminal of at least 80 x 25; this one is 70 x 20"}},
      {24, 80, {"\033[12;10H", "lumo needs a terminal of at least 80 x 25; this one is 80 x 24"}},
      {30, 79, {"\033[15;9H", "lumo needs a terminal of at least 80 x 25; this one is 79 x 30"}},
      {10, 40,
       {"\033[5;2H", "lumo needs a terminal of at least 80 x", "\033[6;9H", "25; this one is 40 x 10"}},
  };
  for (const auto& c : cases) {
    PaintedScreen small(ansi_terminal(), true, c.rows, c.cols);
    std::string expected = "\033[m\033[H\033[2J";
    for (const std::string& s : c.moves_and_lines) expected += s;
    EXPECT_EQ(small.first, expected) << c.rows << " x " << c.cols;
    EXPECT_TRUE(small.painter.too_small());
    put(small.video, 0, 0, 'X', 0x07);
    EXPECT_EQ(small.repaint(24, 79), "") << c.rows << " x " << c.cols;
    // Large enough again: the whole screen is sent.
    small.painter.set_size(25, 80);
    EXPECT_FALSE(small.painter.too_small());
    const std::string back = small.repaint(0, 0);
    EXPECT_EQ(back.rfind("\033[m\033[H\033[2J", 0), 0u);
    EXPECT_NE(back.find('X'), std::string::npos);
  }
}

}  // namespace
}  // namespace lumo
