#include "platform/terminal/color_mapping.h"

namespace lumo {

bool no_color_requested(const char* no_color) { return no_color != nullptr && no_color[0] != '\0'; }

ColorDepth color_depth_for(bool has_colors, int colors) {
  if (!has_colors || colors < 8) return ColorDepth::kMonochrome;
  return colors >= 16 ? ColorDepth::kSixteen : ColorDepth::kEight;
}

int ansi_color(int pc_color) {
  const int low = pc_color & 7;
  const int swapped = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
  return (pc_color & 8) | swapped;
}

CellStyle style_for(std::uint8_t attribute, ColorDepth depth) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColorDepth::kSixteen:
      style.foreground = ansi_color(fg);
      style.background = ansi_color(bg);
      break;
    case ColorDepth::kEight:
      style.foreground = ansi_color(fg & 7);
      style.background = ansi_color(bg);
      style.bold = (fg & 8) != 0;
      if (style.foreground == 0 && style.background == 0) {
        // Bold black is black on many terminals: dark grey on black becomes
        // dim white on black. Black on black, a blank in white on black,
        // looks the same.
        style.foreground = ansi_color(7);
        style.dim = style.bold;
        style.invisible = !style.bold;
        style.bold = false;
      }
      break;
    case ColorDepth::kMonochrome:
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

CellStyle border_style(std::uint8_t color, ColorDepth depth) {
  CellStyle style;
  const int c = color & 0x0F;
  switch (depth) {
    case ColorDepth::kSixteen:
      style.foreground = 0;
      style.background = ansi_color(c);
      break;
    case ColorDepth::kEight:
      style = style_for(static_cast<std::uint8_t>((c & 7) << 4 | 7), depth);
      break;
    case ColorDepth::kMonochrome:
      style.reverse = c != 0;
      break;
  }
  return style;
}

}  // namespace lumo
