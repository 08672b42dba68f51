#include "platform/terminal/colour_mapping.h"

namespace lumo {

ColourDepth colour_depth_for(bool has_colours, int colours) {
  if (!has_colours || colours < 8) return ColourDepth::kMonochrome;
  return colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
}

int ansi_colour(int pc_colour) {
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
      style.foreground = ansi_colour(fg);
      style.background = ansi_colour(bg);
      break;
    case ColourDepth::kEight:
      style.foreground = ansi_colour(fg & 7);
      style.background = ansi_colour(bg);
      style.bold = (fg & 8) != 0;
      if (style.foreground == 0 && style.background == 0) {
        // Bold black is black on many terminals: dark grey on black becomes
        // dim white on black. Black on black, a blank in white on black,
        // looks the same.
        style.foreground = ansi_colour(7);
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
      style.background = ansi_colour(c);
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

}  // namespace lumo
