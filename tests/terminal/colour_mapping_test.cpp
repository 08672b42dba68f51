/*
 * Checks the translation of PC attribute bytes into terminal styles, from sixteen colours down to
 * none. Expected values are ANSI numbers, while the attributes going in use PC numbering. Where a
 * depth cannot show a colour, the tests pin down which text attribute takes its place.
 */
#include "platform/terminal/colour_mapping.h"

#include <gtest/gtest.h>

#include <set>

namespace lumo {
namespace {

// ANSI numbers: black 0, red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7.
TEST(ColourMapping, PcColoursBecomeAnsiColours) {
  // Bits 0 and 2 trade places between the two numberings: PC 1 (blue) is ANSI 4, PC 3 is 6, and 8
  // is added for the bright half.
  const int ansi_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), ansi_of_pc[pc]) << pc;
}

TEST(ColourMapping, SixteenColoursShowEveryForeground) {
  // The low digit E is 14, which maps to 11; the high digit 1 maps to 4.
  const CellStyle s = style_for(0x1E, ColourDepth::kSixteen);  // yellow on blue
  EXPECT_EQ(s.foreground, 11);
  EXPECT_EQ(s.background, 4);
  EXPECT_FALSE(s.bold);
  EXPECT_FALSE(s.blink);
  // The top bit of the attribute asks for blink and is no part of the background.
  EXPECT_TRUE(style_for(0x9E, ColourDepth::kSixteen).blink);
}

TEST(ColourMapping, EightColoursShowBrightAsBold) {
  const CellStyle s = style_for(0x1E, ColourDepth::kEight);
  EXPECT_EQ(s.foreground, 3);
  EXPECT_EQ(s.background, 4);
  // Bold carries the brightness that eight colours cannot: 14 shows as colour 3 in bold.
  EXPECT_TRUE(s.bold);
  const CellStyle normal = style_for(0x07, ColourDepth::kEight);
  EXPECT_EQ(normal.foreground, 7);
  EXPECT_FALSE(normal.bold);
}

// The border colour is a background: all 16 on a terminal with 16 colours,
// the dark half on one with 8.
TEST(ColourMapping, BorderShowsItsColourAsBackground) {
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(border_style(static_cast<std::uint8_t>(colour), ColourDepth::kSixteen).background, ansi_colour(colour));
    // Colours 8 to 15 fall back to their dark partners, so 9 looks like 1.
    EXPECT_EQ(border_style(static_cast<std::uint8_t>(colour), ColourDepth::kEight).background, ansi_colour(colour & 7));
  }
  // Without colours a border can only be on or off: a coloured one is reversed, a black one is
  // left plain.
  EXPECT_TRUE(border_style(1, ColourDepth::kMonochrome).reverse);
  EXPECT_FALSE(border_style(0, ColourDepth::kMonochrome).reverse);
}

TEST(ColourMapping, BlackOnBlackOnEightColours) {
  EXPECT_TRUE(style_for(0x00, ColourDepth::kEight).invisible);
  // 0x08 differs from 0x00 only in the bright bit, and that must keep the text visible.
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
  // Foreground 1 on black shows as underline, as on a monochrome PC display.
  EXPECT_TRUE(style_for(0x01, ColourDepth::kMonochrome).underline);
  EXPECT_TRUE(style_for(0x00, ColourDepth::kMonochrome).invisible);
  EXPECT_EQ(style_for(0x70, ColourDepth::kMonochrome).foreground, -1);
}

TEST(ColourMapping, DepthFollowsTheTerminal) {
  EXPECT_EQ(colour_depth_for(false, 0), ColourDepth::kMonochrome);
  EXPECT_EQ(colour_depth_for(true, 8), ColourDepth::kEight);
  EXPECT_EQ(colour_depth_for(true, 16), ColourDepth::kSixteen);
  // A larger palette still uses the sixteen-colour mapping.
  EXPECT_EQ(colour_depth_for(true, 256), ColourDepth::kSixteen);
  EXPECT_EQ(colour_depth_for(true, 2), ColourDepth::kMonochrome);
}

}  // namespace
}  // namespace lumo
