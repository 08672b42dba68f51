#include "platform/terminal/colour_mapping.h"

namespace lumo {

namespace {

// Pairs with 16 colours: 1 + background * 16 + foreground for the 8 PC
// backgrounds, then 129 + (background - 8) for the bright border colours
// (black on them). With 8 colours: background * 8 + foreground, where pair 0
// (black on black) is curses' reserved default pair and is never used.
constexpr int kSixteenPairs = 1 + 8 * 16 + 8;
constexpr int kEightPairs = 64;

}  // namespace

ColourDepth colour_depth_for(bool has_colours, int colours, int pairs) {
  if (!has_colours || colours < 8 || pairs < kEightPairs) return ColourDepth::kMonochrome;
  if (colours >= 16 && pairs >= kSixteenPairs) return ColourDepth::kSixteen;
  return ColourDepth::kEight;
}

int curses_colour(int pc_colour) {
  const int low = pc_colour & 7;
  const int swapped = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
  return (pc_colour & 8) | swapped;
}

CellStyle style_for(std::uint8_t attribute, ColourDepth depth) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      style.foreground = curses_colour(fg);
      style.background = curses_colour(bg);
      style.pair = 1 + style.background * 16 + style.foreground;
      break;
    case ColourDepth::kEight:
      style.foreground = curses_colour(fg & 7);
      style.background = curses_colour(bg);
      style.bold = (fg & 8) != 0;
      style.pair = style.background * 8 + style.foreground;
      if (style.pair == 0) {
        // Pair 0 is curses' own. Dark grey on black becomes dim white on
        // black; black on black, a blank in white on black, looks the same.
        style.foreground = curses_colour(7);
        style.pair = style.foreground;
        style.dim = style.bold;
        style.invisible = !style.bold;
        style.bold = false;
      }
      break;
    case ColourDepth::kMonochrome:
      // The monochrome adapter: a background shows reverse, foreground 1
      // underlined, intensity bold, black on black nothing.
      style.bold = (fg & 8) != 0;
      if (bg != 0) {
        style.reverse = true;
      } else if ((fg & 7) == 0) {
        style.invisible = true;
        style.bold = false;
      } else if ((fg & 7) == 1) {
        style.underline = true;
      }
      break;
  }
  return style;
}

CellStyle border_style(std::uint8_t colour, ColourDepth depth) {
  CellStyle style;
  const int c = colour & 0x0F;
  switch (depth) {
    case ColourDepth::kSixteen:
      style.foreground = 0;
      style.background = curses_colour(c);
      style.pair = c < 8 ? 1 + style.background * 16 : 129 + (style.background - 8);
      break;
    case ColourDepth::kEight:
      style = style_for(static_cast<std::uint8_t>((c & 7) << 4 | 7), depth);
      break;
    case ColourDepth::kMonochrome:
      style.reverse = c != 0;
      break;
  }
  return style;
}

int pair_count(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return kSixteenPairs;
    case ColourDepth::kEight:
      return kEightPairs;
    case ColourDepth::kMonochrome:
      return 0;
  }
  return 0;
}

PairColours pair_colours(int pair, ColourDepth depth) {
  if (depth == ColourDepth::kSixteen) {
    if (pair >= 129) return {0, 8 + (pair - 129)};
    return {(pair - 1) % 16, (pair - 1) / 16};
  }
  return {pair % 8, pair / 8};
}

}  // namespace lumo
