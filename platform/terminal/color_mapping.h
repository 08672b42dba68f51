// From the PC attribute byte to what a terminal can show.
//
//   bit  7      6 5 4        3          2 1 0
//        blink  background   intensity  foreground
//
// PC colour numbers run blue = 1, green = 2, red = 4; ANSI numbers
// run red = 1, green = 2, blue = 4, so bits 0 and 2 swap on the way.
// A terminal with 16 or more colours shows all 16 foregrounds; one with 8
// shows the bright ones as bold; a monochrome one shows a coloured background
// as reverse video, as the PC's monochrome adapter does.
#pragma once

#include <cstdint>

namespace lumo {

enum class ColorDepth { kMonochrome, kEight, kSixteen };

// The depth to use for a terminal with `colours` colours.
ColorDepth color_depth_for(bool has_colors, int colors);

// Whether the user asked for no colours: NO_COLOR set to anything but the
// empty text. The screen is then shown in the monochrome attributes (bold,
// reverse, underline), as on a terminal without colours.
bool no_color_requested(const char* no_color);

// A PC colour number (0-15) as an ANSI colour number.
int ansi_color(int pc_color);

struct CellStyle {
  int foreground = -1;  // ANSI colour, -1 on monochrome
  int background = -1;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // drawn as a blank: the glyph cannot be seen anyway

  bool operator==(const CellStyle&) const = default;
};

CellStyle style_for(std::uint8_t attribute, ColorDepth depth);

// The style of the area outside the 80x25 screen in border colour `colour`.
CellStyle border_style(std::uint8_t color, ColorDepth depth);

}  // namespace lumo
