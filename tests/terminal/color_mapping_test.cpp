/*
 * Checks how a PC attribute byte becomes a terminal style at each colour depth. The low four bits
 * are the foreground, the next three the background and the top bit blink. With fewer colours,
 * brightness and highlights have to show through bold, dim, reverse or underline instead.
 */
#include "platform/terminal/color_mapping.h"

#include <gtest/gtest.h>

#include <set>

namespace lumo {
namespace {

// ANSI numbers: black 0, red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7.
TEST(ColorMapping, PcColorsBecomeAnsiColors) {
  // PC and ANSI numbers swap the red and blue bits and keep green and brightness: PC 6 (110) is
  // ANSI 3 (011), and PC 12 is 9.
  const int ansi_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_color(pc), ansi_of_pc[pc]) << pc;
}

TEST(ColorMapping, SixteenColorsShowEveryForeground) {
  const CellStyle s = style_for(0x1E, ColorDepth::kSixteen);  // yellow on blue
  EXPECT_EQ(s.foreground, 11);
  EXPECT_EQ(s.background, 4);
  EXPECT_FALSE(s.bold);
  EXPECT_FALSE(s.blink);
  // 0x9E is 0x1E with the top bit set.
  EXPECT_TRUE(style_for(0x9E, ColorDepth::kSixteen).blink);
}

TEST(ColorMapping, EightColorsShowBrightAsBold) {
  const CellStyle s = style_for(0x1E, ColorDepth::kEight);
  // Foreground 14 loses its bright bit: 6 remains, which is ANSI 3, and bold stands for the lost
  // bit.
  EXPECT_EQ(s.foreground, 3);
  EXPECT_EQ(s.background, 4);
  EXPECT_TRUE(s.bold);
  const CellStyle normal = style_for(0x07, ColorDepth::kEight);
  EXPECT_EQ(normal.foreground, 7);
  EXPECT_FALSE(normal.bold);
}

// The border colour is a background: all 16 on a terminal with 16 colours,
// the dark half on one with 8.
TEST(ColorMapping, BorderShowsItsColorAsBackground) {
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(border_style(static_cast<std::uint8_t>(color), ColorDepth::kSixteen).background, ansi_color(color));
    // Masking with 7 drops brightness: 12 becomes 4, which is ANSI 1.
    EXPECT_EQ(border_style(static_cast<std::uint8_t>(color), ColorDepth::kEight).background, ansi_color(color & 7));
  }
  EXPECT_TRUE(border_style(1, ColorDepth::kMonochrome).reverse);
  EXPECT_FALSE(border_style(0, ColorDepth::kMonochrome).reverse);
}

TEST(ColorMapping, BlackOnBlackOnEightColors) {
  EXPECT_TRUE(style_for(0x00, ColorDepth::kEight).invisible);
  // Bright black on black must stay readable, so it is dimmed rather than hidden.
  const CellStyle grey = style_for(0x08, ColorDepth::kEight);
  EXPECT_FALSE(grey.invisible);
  EXPECT_TRUE(grey.dim);
  EXPECT_FALSE(style_for(0x00, ColorDepth::kSixteen).invisible);
}

TEST(ColorMapping, MonochromeReversesHighlights) {
  EXPECT_TRUE(style_for(0x70, ColorDepth::kMonochrome).reverse);
  // White on blue counts as a highlight as well: reverse is not kept for 0x70 alone.
  EXPECT_TRUE(style_for(0x1F, ColorDepth::kMonochrome).reverse);
  const CellStyle normal = style_for(0x07, ColorDepth::kMonochrome);
  EXPECT_FALSE(normal.reverse);
  EXPECT_FALSE(normal.bold);
  EXPECT_TRUE(style_for(0x0F, ColorDepth::kMonochrome).bold);
  EXPECT_TRUE(style_for(0x01, ColorDepth::kMonochrome).underline);
  EXPECT_TRUE(style_for(0x00, ColorDepth::kMonochrome).invisible);
  // -1 stands for no colour, leaving the terminal its default.
  EXPECT_EQ(style_for(0x70, ColorDepth::kMonochrome).foreground, -1);
}

TEST(ColorMapping, NoColorIsAnyValueButEmpty) {
  EXPECT_FALSE(no_color_requested(nullptr));
  EXPECT_FALSE(no_color_requested(""));
  EXPECT_TRUE(no_color_requested("1"));
  EXPECT_TRUE(no_color_requested("0")) << "any value, even 0, asks for no colours";
}

TEST(ColorMapping, DepthFollowsTheTerminal) {
  EXPECT_EQ(color_depth_for(false, 0), ColorDepth::kMonochrome);
  EXPECT_EQ(color_depth_for(true, 8), ColorDepth::kEight);
  EXPECT_EQ(color_depth_for(true, 16), ColorDepth::kSixteen);
  // More than 16 colours bring no further depth.
  EXPECT_EQ(color_depth_for(true, 256), ColorDepth::kSixteen);
  // Two colours are too few for the eight-colour mapping.
  EXPECT_EQ(color_depth_for(true, 2), ColorDepth::kMonochrome);
}

}  // namespace
}  // namespace lumo
