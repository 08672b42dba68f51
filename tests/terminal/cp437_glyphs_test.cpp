/*
 * Checks the CP437 lookups in three directions: byte to Unicode, Unicode back to byte, and byte to
 * a plain ASCII or line-drawing form. The upper half is compared with the C library's converter
 * through iconv_cp437, while the control codes are held to properties (one column wide, no
 * repeats) and a few samples. The reverse test feeds results of the forward lookup back in, so two
 * upper codes sharing one character would make it fail.
 */
#include "platform/terminal/cp437_glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace lumo {
namespace {

// glibc's own CP437 for the upper half of the code page.
char32_t iconv_cp437(std::uint8_t code) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  // Zero stands for failure. The width test below rejects U+0000 for every code, so a missing
  // converter shows as mismatches instead of passing.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in = static_cast<char>(code);
  char* in_ptr = &in;
  std::size_t in_left = 1;
  unsigned char out[4] = {};
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return 0;
  // The bytes arrive lowest first: E9 00 00 00 becomes U+00E9. The top byte is widened before its
  // shift because an int could overflow into its sign bit.
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(Cp437Glyphs, UpperHalfAgreesWithIconv) {
  for (int code = 0x80; code < 0x100; ++code)
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(code)), iconv_cp437(static_cast<std::uint8_t>(code)))
        << std::hex << code;
}

TEST(Cp437Glyphs, PrintableAsciiIsItself) {
  for (int code = 0x20; code < 0x7F; ++code)
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(code)), char32_t(code));
}

// The control codes show as the PC's glyphs, each a single-width character
// of its own; none is left a control code.
TEST(Cp437Glyphs, ControlCodesAreDistinctSingleWidthGlyphs) {
  // wcwidth depends on the locale, and in the plain "C" locale it would reject the non-ASCII
  // glyphs.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 0; code < 0x100; ++code) {
    const char32_t ch = cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(ch)), 1) << std::hex << code;
    // 0x00 shows as a space, the same character as 0x20, so it would fail the uniqueness check.
    if (code != 0x00 && code != 0xFF) {
      EXPECT_TRUE(seen.insert(ch).second) << std::hex << code;
    }
  }
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(0x0A), U'\u25D9');
  EXPECT_EQ(cp437_to_unicode(0x1B), U'\u2190');
  EXPECT_EQ(cp437_to_unicode(0x1F), U'\u25BC');
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Glyphs, TypedCharactersFindTheirCode) {
  for (int code = 0x80; code < 0x100; ++code)
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code))), code) << std::hex << code;
  EXPECT_EQ(unicode_to_cp437(U'a'), 'a');
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt);  // euro sign
  // The reverse lookup is deliberately no full inverse: 0x01 shows as this glyph, but typing the
  // glyph must not produce 0x01.
  EXPECT_EQ(unicode_to_cp437(U'\u263A'), std::nullopt);  // a glyph of a control code
  EXPECT_EQ(unicode_to_cp437(U'\x1b'), std::nullopt);
}

TEST(Cp437Glyphs, NarrowFormsArePrintableAscii) {
  for (int code = 0; code < 0x100; ++code) {
    const char c = cp437_narrow(static_cast<std::uint8_t>(code)).ascii;
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison.
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << std::hex << code;
  }
  EXPECT_EQ(cp437_narrow('A').ascii, 'A');
  EXPECT_EQ(cp437_narrow(0x82).ascii, 'e');
  EXPECT_EQ(cp437_narrow(0xC4).acs, Acs::kHline);
  EXPECT_EQ(cp437_narrow(0xBA).acs, Acs::kVline);
  EXPECT_EQ(cp437_narrow(0xC9).acs, Acs::kUlcorner);
  EXPECT_EQ(cp437_narrow(0xD9).acs, Acs::kLrcorner);
  EXPECT_EQ(cp437_narrow(0xCE).acs, Acs::kPlus);
  EXPECT_EQ(cp437_narrow('x').acs, Acs::kNone);
}

}  // namespace
}  // namespace lumo
