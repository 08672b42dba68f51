/*
 * Translates code page 437 codes into what a terminal can draw, and typed characters back into
 * codes. Both Unicode directions use the same table, one by index and one by search, so they agree
 * on the upper half. The narrow form pairs two separate lookups, an ASCII character and a
 * line-drawing form, and leaves the choice between them to the caller.
 */
#include "platform/terminal/cp437_glyphs.h"

#include "platform/cp437_table.h"

namespace lumo {

namespace {

// ASCII look-alikes of the codes outside 0x20-0x7E, 32 a line: 0x00-0x1F,
// then 0x7F, then 0x80-0xFF.
constexpr char kAsciiLow[] = " OOv*+*.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--//!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOdifen=+><()/~o..Vn2# ";

// 0x7F has no entry in either table and must be caught before the last line, where it would index
// below zero. 0x82 reads kAsciiHigh[2], an 'e'.
constexpr char ascii_for(std::uint8_t code) {
  if (code < 0x20) return kAsciiLow[code];
  if (code < 0x7F) return static_cast<char>(code);
  if (code == 0x7F) return '^';
  return kAsciiHigh[code - 0x80];
}

// Several codes share one form because single, double and mixed lines are not told apart: 0xDA,
// 0xC9, 0xD5 and 0xD6 are all the upper left corner. A code that gets kNone is left with its ASCII
// look-alike.
constexpr Acs acs_for(std::uint8_t code) {
  switch (code) {
    case 0x04:
      return Acs::kDiamond;
    case 0x18:
      return Acs::kUarrow;
    case 0x19:
      return Acs::kDarrow;
    case 0x1A:
      return Acs::kRarrow;
    case 0x1B:
      return Acs::kLarrow;
    case 0x9C:
      return Acs::kSterling;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return Acs::kCkboard;
    case 0xB3:
    case 0xBA:
      return Acs::kVline;
    case 0xC4:
    case 0xCD:
      return Acs::kHline;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return Acs::kUlcorner;
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return Acs::kUrcorner;
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return Acs::kLlcorner;
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return Acs::kLrcorner;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return Acs::kLtee;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return Acs::kRtee;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return Acs::kBtee;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return Acs::kTtee;
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return Acs::kPlus;
    // Half blocks and the small square become a full block here, so their shape is lost.
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
    case 0xFE:
      return Acs::kBlock;
    case 0xE3:
      return Acs::kPi;
    case 0xF1:
      return Acs::kPlminus;
    case 0xF2:
      return Acs::kGequal;
    case 0xF3:
      return Acs::kLequal;
    case 0xF8:
      return Acs::kDegree;
    case 0x07:
    case 0xF9:
    case 0xFA:
      return Acs::kBullet;
    default:
      return Acs::kNone;
  }
}

// 32 and 128 characters plus the closing NUL each; a missing or extra character would shift the
// look-alikes after it.
static_assert(sizeof(kAsciiLow) == 33 && sizeof(kAsciiHigh) == 129);

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) { return kCp437Unicode[code]; }

NarrowGlyph cp437_narrow(std::uint8_t code) { return {ascii_for(code), acs_for(code)}; }

std::optional<std::uint8_t> unicode_to_cp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
  // Starting at 0x80 keeps the graphic forms of the control codes out: a typed U+2665 yields
  // nothing instead of 0x03, which the key decoder would pass on as a control key.
  for (int code = 0x80; code < 0x100; ++code)
    if (kCp437Unicode[code] == ch) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

}  // namespace lumo
