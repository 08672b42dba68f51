#include "platform/terminal/colour_mapping.h"

#include <gtest/gtest.h>

#include <set>

namespace lumo {
namespace {

// ANSI numbers: black 0, red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7.
TEST(ColourMapping, PcColoursBecomeAnsiColours) {
  const int ansi_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(curses_colour(pc), ansi_of_pc[pc]) << pc;
}

TEST(ColourMapping, SixteenColoursShowEveryForeground) {
  const CellStyle s = style_for(0x1E, ColourDepth::kSixteen);  // yellow on blue
  EXPECT_EQ(s.foreground, 11);
  EXPECT_EQ(s.background, 4);
  EXPECT_FALSE(s.bold);
  EXPECT_FALSE(s.blink);
  EXPECT_TRUE(style_for(0x9E, ColourDepth::kSixteen).blink);
}

TEST(ColourMapping, EightColoursShowBrightAsBold) {
  const CellStyle s = style_for(0x1E, ColourDepth::kEight);
  EXPECT_EQ(s.foreground, 3);
  EXPECT_EQ(s.background, 4);
  EXPECT_TRUE(s.bold);
  const CellStyle normal = style_for(0x07, ColourDepth::kEight);
  EXPECT_EQ(normal.foreground, 7);
  EXPECT_FALSE(normal.bold);
}

// Every attribute gets a pair that holds its colours, distinct attributes
// with distinct colours never share a pair, and no cell uses curses' pair 0.
TEST(ColourMapping, PairsHoldTheColoursOfTheirCells) {
  for (ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    for (int a = 0; a < 256; ++a) {
      const CellStyle s = style_for(static_cast<std::uint8_t>(a), depth);
      ASSERT_GT(s.pair, 0) << a;
      ASSERT_LT(s.pair, pair_count(depth)) << a;
      const PairColours c = pair_colours(s.pair, depth);
      EXPECT_EQ(c.foreground, s.foreground) << a;
      EXPECT_EQ(c.background, s.background) << a;
    }
    for (int colour = 0; colour < 16; ++colour) {
      const CellStyle s = border_style(static_cast<std::uint8_t>(colour), depth);
      ASSERT_GT(s.pair, 0);
      ASSERT_LT(s.pair, pair_count(depth));
      EXPECT_EQ(pair_colours(s.pair, depth).background,
                depth == ColourDepth::kSixteen ? curses_colour(colour) : curses_colour(colour & 7));
    }
  }
}

TEST(ColourMapping, BlackOnBlackOnEightColours) {
  EXPECT_TRUE(style_for(0x00, ColourDepth::kEight).invisible);
  const CellStyle grey = style_for(0x08, ColourDepth::kEight);
  EXPECT_FALSE(grey.invisible);
  EXPECT_TRUE(grey.dim);
  EXPECT_FALSE(style_for(0x00, ColourDepth::kSixteen).invisible);
}

TEST(ColourMapping, MonochromeReversesHighlights) {
  EXPECT_TRUE(style_for(0x70, ColourDepth::kMonochrome).reverse);
  EXPECT_TRUE(style_for(0x1F, ColourDepth::kMonochrome).reverse);
  const CellStyle normal = style_for(0x07, ColourDepth::kMonochrome);
  EXPECT_FALSE(normal.reverse);
  EXPECT_FALSE(normal.bold);
  EXPECT_TRUE(style_for(0x0F, ColourDepth::kMonochrome).bold);
  EXPECT_TRUE(style_for(0x01, ColourDepth::kMonochrome).underline);
  EXPECT_TRUE(style_for(0x00, ColourDepth::kMonochrome).invisible);
  EXPECT_EQ(style_for(0x70, ColourDepth::kMonochrome).pair, 0);
}

TEST(ColourMapping, DepthFollowsTheTerminal) {
  EXPECT_EQ(colour_depth_for(false, 0, 0), ColourDepth::kMonochrome);
  EXPECT_EQ(colour_depth_for(true, 8, 64), ColourDepth::kEight);
  EXPECT_EQ(colour_depth_for(true, 256, 65536), ColourDepth::kSixteen);
  EXPECT_EQ(colour_depth_for(true, 16, 64), ColourDepth::kEight);
  EXPECT_EQ(colour_depth_for(true, 8, 8), ColourDepth::kMonochrome);
}

}  // namespace
}  // namespace lumo
