// Code page 437 on a terminal: what each of the 256 character codes looks like.
//
// A UTF-8 terminal gets the Unicode look-alike of every code, the graphic forms
// of 0x01-0x1F and 0x7F included (the PC's video memory shows them as glyphs,
// not as control codes). Any other terminal gets a narrow form: a
// line-drawing character of the terminal where one fits, else an ASCII
// look-alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lumo {

// The line-drawing forms a narrow glyph may use; the painter sends them
// through the terminal's alternate character set where it has them.
enum class Acs : std::uint8_t {
  kNone,
  kVline,
  kHline,
  kUlcorner,
  kUrcorner,
  kLlcorner,
  kLrcorner,
  kLtee,
  kRtee,
  kBtee,
  kTtee,
  kPlus,
  kCkboard,
  kBlock,
  kDiamond,
  kDegree,
  kPlminus,
  kBullet,
  kUarrow,
  kDarrow,
  kLarrow,
  kRarrow,
  kLequal,
  kGequal,
  kPi,
  kSterling,
};

struct NarrowGlyph {
  char ascii;  // shown when the terminal has no line-drawing set
  Acs acs;     // preferred when not kNone
};

// The Unicode code point shown for a CP437 code (0x00 is a blank).
char32_t cp437_to_unicode(std::uint8_t code);

// The form shown on a terminal without UTF-8.
NarrowGlyph cp437_narrow(std::uint8_t code);

// The CP437 code of a typed character from the upper half (0x80-0xFF) of the
// code page, e.g. U+00E9 -> 0x82; ASCII comes back as itself; nothing for a
// character the code page lacks or whose code is a control code.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

}  // namespace lumo
