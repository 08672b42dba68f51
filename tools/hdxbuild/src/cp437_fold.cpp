/*
 * Brings UTF-8 text down to characters that code page 437 can hold, and describes single
 * characters for messages. fold_to_cp437 decodes one character at a time and tries, in this order,
 * the code page itself, the kFolds table and the range of combining accents; what is left becomes
 * a question mark. Its result is still UTF-8, so utf8_to_cp437 has to run afterwards to get
 * code-page bytes. The lookups for a single character share the table through find_fold, a binary
 * search that relies on the table's order. Bad text raises no exception here: the caller learns of
 * it from the counters.
 */
#include "hdx/cp437_fold.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "hdx/cp437.h"

namespace hdx {
namespace {

// One replacement rule. fold_to_cp437 consults the table only after cp437_has has said no, so a
// row for a character that the code page holds would not change folded text, though
// nearest_cp437_form and describe_character would still find it.
struct Fold {
  // The search key. Rows must stand in rising order of it with no value twice, which sorted_table
  // checks at compile time.
  char32_t from;
  // fold_to_cp437 copies this text without testing it again, so each character in it must itself
  // be in the code page. That is why the bullet U+2022 goes to the bytes E2 88 99, which are
  // U+2219, a character the code page does have. The text may be longer than one character: U+2026
  // becomes three full stops.
  const char* to;  // UTF-8 of code-page characters; "" drops the character
  // Read by describe_character for messages and of no effect on folding. It may be empty but not
  // null, since its first character is looked at.
  const char* name;
};

// Sorted by character: typographic punctuation and spaces, then the Latin
// letters the code page lacks, each by its base letter.
constexpr Fold kFolds[] = {
    {0x00A4, "*", "CURRENCY SIGN"},
    {0x00A6, "|", "BROKEN BAR"},
    {0x00A7, "S", "SECTION SIGN"},
    {0x00A8, "\"", "DIAERESIS"},
    {0x00A9, "(c)", "COPYRIGHT SIGN"},
    {0x00AD, "", "SOFT HYPHEN"},
    {0x00AE, "(R)", "REGISTERED SIGN"},
    {0x00AF, "-", "MACRON"},
    {0x00B3, "3", "SUPERSCRIPT THREE"},
    {0x00B4, "'", "ACUTE ACCENT"},
    {0x00B6, "P", "PILCROW SIGN"},
    {0x00B8, ",", "CEDILLA"},
    {0x00B9, "1", "SUPERSCRIPT ONE"},
    {0x00BE, "3/4", "VULGAR FRACTION THREE QUARTERS"},
    {0x00C0, "A", "LATIN CAPITAL LETTER A WITH GRAVE"},
    {0x00C1, "A", "LATIN CAPITAL LETTER A WITH ACUTE"},
    {0x00C2, "A", "LATIN CAPITAL LETTER A WITH CIRCUMFLEX"},
    {0x00C3, "A", "LATIN CAPITAL LETTER A WITH TILDE"},
    {0x00C8, "E", "LATIN CAPITAL LETTER E WITH GRAVE"},
    {0x00CA, "E", "LATIN CAPITAL LETTER E WITH CIRCUMFLEX"},
    {0x00CB, "E", "LATIN CAPITAL LETTER E WITH DIAERESIS"},
    {0x00CC, "I", "LATIN CAPITAL LETTER I WITH GRAVE"},
    {0x00CD, "I", "LATIN CAPITAL LETTER I WITH ACUTE"},
    {0x00CE, "I", "LATIN CAPITAL LETTER I WITH CIRCUMFLEX"},
    {0x00CF, "I", "LATIN CAPITAL LETTER I WITH DIAERESIS"},
    {0x00D0, "D", "LATIN CAPITAL LETTER ETH"},
    {0x00D2, "O", "LATIN CAPITAL LETTER O WITH GRAVE"},
    {0x00D3, "O", "LATIN CAPITAL LETTER O WITH ACUTE"},
    {0x00D4, "O", "LATIN CAPITAL LETTER O WITH CIRCUMFLEX"},
    {0x00D5, "O", "LATIN CAPITAL LETTER O WITH TILDE"},
    {0x00D7, "x", "MULTIPLICATION SIGN"},
    {0x00D8, "O", "LATIN CAPITAL LETTER O WITH STROKE"},
    {0x00D9, "U", "LATIN CAPITAL LETTER U WITH GRAVE"},
    {0x00DA, "U", "LATIN CAPITAL LETTER U WITH ACUTE"},
    {0x00DB, "U", "LATIN CAPITAL LETTER U WITH CIRCUMFLEX"},
    {0x00DD, "Y", "LATIN CAPITAL LETTER Y WITH ACUTE"},
    {0x00DE, "Th", "LATIN CAPITAL LETTER THORN"},
    {0x00E3, "a", "LATIN SMALL LETTER A WITH TILDE"},
    {0x00F0, "d", "LATIN SMALL LETTER ETH"},
    {0x00F5, "o", "LATIN SMALL LETTER O WITH TILDE"},
    {0x00F8, "o", "LATIN SMALL LETTER O WITH STROKE"},
    {0x00FD, "y", "LATIN SMALL LETTER Y WITH ACUTE"},
    {0x00FE, "th", "LATIN SMALL LETTER THORN"},
    {0x0100, "A", "LATIN CAPITAL LETTER A WITH MACRON"},
    {0x0101, "a", "LATIN SMALL LETTER A WITH MACRON"},
    {0x0102, "A", "LATIN CAPITAL LETTER A WITH BREVE"},
    {0x0103, "a", "LATIN SMALL LETTER A WITH BREVE"},
    {0x0104, "A", "LATIN CAPITAL LETTER A WITH OGONEK"},
    {0x0105, "a", "LATIN SMALL LETTER A WITH OGONEK"},
    {0x0106, "C", "LATIN CAPITAL LETTER C WITH ACUTE"},
    {0x0107, "c", "LATIN SMALL LETTER C WITH ACUTE"},
    {0x0108, "C", "LATIN CAPITAL LETTER C WITH CIRCUMFLEX"},
    {0x0109, "c", "LATIN SMALL LETTER C WITH CIRCUMFLEX"},
    {0x010A, "C", "LATIN CAPITAL LETTER C WITH DOT ABOVE"},
    {0x010B, "c", "LATIN SMALL LETTER C WITH DOT ABOVE"},
    {0x010C, "C", "LATIN CAPITAL LETTER C WITH CARON"},
    {0x010D, "c", "LATIN SMALL LETTER C WITH CARON"},
    {0x010E, "D", "LATIN CAPITAL LETTER D WITH CARON"},
    {0x010F, "d", "LATIN SMALL LETTER D WITH CARON"},
    {0x0110, "D", "LATIN CAPITAL LETTER D WITH STROKE"},
    {0x0111, "d", "LATIN SMALL LETTER D WITH STROKE"},
    {0x0112, "E", "LATIN CAPITAL LETTER E WITH MACRON"},
    {0x0113, "e", "LATIN SMALL LETTER E WITH MACRON"},
    {0x0114, "E", "LATIN CAPITAL LETTER E WITH BREVE"},
    {0x0115, "e", "LATIN SMALL LETTER E WITH BREVE"},
    {0x0116, "E", "LATIN CAPITAL LETTER E WITH DOT ABOVE"},
    {0x0117, "e", "LATIN SMALL LETTER E WITH DOT ABOVE"},
    {0x0118, "E", "LATIN CAPITAL LETTER E WITH OGONEK"},
    {0x0119, "e", "LATIN SMALL LETTER E WITH OGONEK"},
    {0x011A, "E", "LATIN CAPITAL LETTER E WITH CARON"},
    {0x011B, "e", "LATIN SMALL LETTER E WITH CARON"},
    {0x011C, "G", "LATIN CAPITAL LETTER G WITH CIRCUMFLEX"},
    {0x011D, "g", "LATIN SMALL LETTER G WITH CIRCUMFLEX"},
    {0x011E, "G", "LATIN CAPITAL LETTER G WITH BREVE"},
    {0x011F, "g", "LATIN SMALL LETTER G WITH BREVE"},
    {0x0120, "G", "LATIN CAPITAL LETTER G WITH DOT ABOVE"},
    {0x0121, "g", "LATIN SMALL LETTER G WITH DOT ABOVE"},
    {0x0122, "G", "LATIN CAPITAL LETTER G WITH CEDILLA"},
    {0x0123, "g", "LATIN SMALL LETTER G WITH CEDILLA"},
    {0x0124, "H", "LATIN CAPITAL LETTER H WITH CIRCUMFLEX"},
    {0x0125, "h", "LATIN SMALL LETTER H WITH CIRCUMFLEX"},
    {0x0126, "H", "LATIN CAPITAL LETTER H WITH STROKE"},
    {0x0127, "h", "LATIN SMALL LETTER H WITH STROKE"},
    {0x0128, "I", "LATIN CAPITAL LETTER I WITH TILDE"},
    {0x0129, "i", "LATIN SMALL LETTER I WITH TILDE"},
    {0x012A, "I", "LATIN CAPITAL LETTER I WITH MACRON"},
    {0x012B, "i", "LATIN SMALL LETTER I WITH MACRON"},
    {0x012C, "I", "LATIN CAPITAL LETTER I WITH BREVE"},
    {0x012D, "i", "LATIN SMALL LETTER I WITH BREVE"},
    {0x012E, "I", "LATIN CAPITAL LETTER I WITH OGONEK"},
    {0x012F, "i", "LATIN SMALL LETTER I WITH OGONEK"},
    {0x0130, "I", "LATIN CAPITAL LETTER I WITH DOT ABOVE"},
    {0x0131, "i", "LATIN SMALL LETTER DOTLESS I"},
    {0x0132, "IJ", "LATIN CAPITAL LIGATURE IJ"},
    {0x0133, "ij", "LATIN SMALL LIGATURE IJ"},
    {0x0134, "J", "LATIN CAPITAL LETTER J WITH CIRCUMFLEX"},
    {0x0135, "j", "LATIN SMALL LETTER J WITH CIRCUMFLEX"},
    {0x0136, "K", "LATIN CAPITAL LETTER K WITH CEDILLA"},
    {0x0137, "k", "LATIN SMALL LETTER K WITH CEDILLA"},
    {0x0138, "k", "LATIN SMALL LETTER KRA"},
    {0x0139, "L", "LATIN CAPITAL LETTER L WITH ACUTE"},
    {0x013A, "l", "LATIN SMALL LETTER L WITH ACUTE"},
    {0x013B, "L", "LATIN CAPITAL LETTER L WITH CEDILLA"},
    {0x013C, "l", "LATIN SMALL LETTER L WITH CEDILLA"},
    {0x013D, "L", "LATIN CAPITAL LETTER L WITH CARON"},
    {0x013E, "l", "LATIN SMALL LETTER L WITH CARON"},
    {0x013F, "L", "LATIN CAPITAL LETTER L WITH MIDDLE DOT"},
    {0x0140, "l", "LATIN SMALL LETTER L WITH MIDDLE DOT"},
    {0x0141, "L", "LATIN CAPITAL LETTER L WITH STROKE"},
    {0x0142, "l", "LATIN SMALL LETTER L WITH STROKE"},
    {0x0143, "N", "LATIN CAPITAL LETTER N WITH ACUTE"},
    {0x0144, "n", "LATIN SMALL LETTER N WITH ACUTE"},
    {0x0145, "N", "LATIN CAPITAL LETTER N WITH CEDILLA"},
    {0x0146, "n", "LATIN SMALL LETTER N WITH CEDILLA"},
    {0x0147, "N", "LATIN CAPITAL LETTER N WITH CARON"},
    {0x0148, "n", "LATIN SMALL LETTER N WITH CARON"},
    {0x0149, "'n", "LATIN SMALL LETTER N PRECEDED BY APOSTROPHE"},
    {0x014A, "N", "LATIN CAPITAL LETTER ENG"},
    {0x014B, "n", "LATIN SMALL LETTER ENG"},
    {0x014C, "O", "LATIN CAPITAL LETTER O WITH MACRON"},
    {0x014D, "o", "LATIN SMALL LETTER O WITH MACRON"},
    {0x014E, "O", "LATIN CAPITAL LETTER O WITH BREVE"},
    {0x014F, "o", "LATIN SMALL LETTER O WITH BREVE"},
    {0x0150, "O", "LATIN CAPITAL LETTER O WITH DOUBLE ACUTE"},
    {0x0151, "o", "LATIN SMALL LETTER O WITH DOUBLE ACUTE"},
    {0x0152, "OE", "LATIN CAPITAL LIGATURE OE"},
    {0x0153, "oe", "LATIN SMALL LIGATURE OE"},
    {0x0154, "R", "LATIN CAPITAL LETTER R WITH ACUTE"},
    {0x0155, "r", "LATIN SMALL LETTER R WITH ACUTE"},
    {0x0156, "R", "LATIN CAPITAL LETTER R WITH CEDILLA"},
    {0x0157, "r", "LATIN SMALL LETTER R WITH CEDILLA"},
    {0x0158, "R", "LATIN CAPITAL LETTER R WITH CARON"},
    {0x0159, "r", "LATIN SMALL LETTER R WITH CARON"},
    {0x015A, "S", "LATIN CAPITAL LETTER S WITH ACUTE"},
    {0x015B, "s", "LATIN SMALL LETTER S WITH ACUTE"},
    {0x015C, "S", "LATIN CAPITAL LETTER S WITH CIRCUMFLEX"},
    {0x015D, "s", "LATIN SMALL LETTER S WITH CIRCUMFLEX"},
    {0x015E, "S", "LATIN CAPITAL LETTER S WITH CEDILLA"},
    {0x015F, "s", "LATIN SMALL LETTER S WITH CEDILLA"},
    {0x0160, "S", "LATIN CAPITAL LETTER S WITH CARON"},
    {0x0161, "s", "LATIN SMALL LETTER S WITH CARON"},
    {0x0162, "T", "LATIN CAPITAL LETTER T WITH CEDILLA"},
    {0x0163, "t", "LATIN SMALL LETTER T WITH CEDILLA"},
    {0x0164, "T", "LATIN CAPITAL LETTER T WITH CARON"},
    {0x0165, "t", "LATIN SMALL LETTER T WITH CARON"},
    {0x0166, "T", "LATIN CAPITAL LETTER T WITH STROKE"},
    {0x0167, "t", "LATIN SMALL LETTER T WITH STROKE"},
    {0x0168, "U", "LATIN CAPITAL LETTER U WITH TILDE"},
    {0x0169, "u", "LATIN SMALL LETTER U WITH TILDE"},
    {0x016A, "U", "LATIN CAPITAL LETTER U WITH MACRON"},
    {0x016B, "u", "LATIN SMALL LETTER U WITH MACRON"},
    {0x016C, "U", "LATIN CAPITAL LETTER U WITH BREVE"},
    {0x016D, "u", "LATIN SMALL LETTER U WITH BREVE"},
    {0x016E, "U", "LATIN CAPITAL LETTER U WITH RING ABOVE"},
    {0x016F, "u", "LATIN SMALL LETTER U WITH RING ABOVE"},
    {0x0170, "U", "LATIN CAPITAL LETTER U WITH DOUBLE ACUTE"},
    {0x0171, "u", "LATIN SMALL LETTER U WITH DOUBLE ACUTE"},
    {0x0172, "U", "LATIN CAPITAL LETTER U WITH OGONEK"},
    {0x0173, "u", "LATIN SMALL LETTER U WITH OGONEK"},
    {0x0174, "W", "LATIN CAPITAL LETTER W WITH CIRCUMFLEX"},
    {0x0175, "w", "LATIN SMALL LETTER W WITH CIRCUMFLEX"},
    {0x0176, "Y", "LATIN CAPITAL LETTER Y WITH CIRCUMFLEX"},
    {0x0177, "y", "LATIN SMALL LETTER Y WITH CIRCUMFLEX"},
    {0x0178, "Y", "LATIN CAPITAL LETTER Y WITH DIAERESIS"},
    {0x0179, "Z", "LATIN CAPITAL LETTER Z WITH ACUTE"},
    {0x017A, "z", "LATIN SMALL LETTER Z WITH ACUTE"},
    {0x017B, "Z", "LATIN CAPITAL LETTER Z WITH DOT ABOVE"},
    {0x017C, "z", "LATIN SMALL LETTER Z WITH DOT ABOVE"},
    {0x017D, "Z", "LATIN CAPITAL LETTER Z WITH CARON"},
    {0x017E, "z", "LATIN SMALL LETTER Z WITH CARON"},
    {0x017F, "s", "LATIN SMALL LETTER LONG S"},
    {0x01A0, "O", "LATIN CAPITAL LETTER O WITH HORN"},
    {0x01A1, "o", "LATIN SMALL LETTER O WITH HORN"},
    {0x01AF, "U", "LATIN CAPITAL LETTER U WITH HORN"},
    {0x01B0, "u", "LATIN SMALL LETTER U WITH HORN"},
    {0x01CD, "A", "LATIN CAPITAL LETTER A WITH CARON"},
    {0x01CE, "a", "LATIN SMALL LETTER A WITH CARON"},
    {0x01CF, "I", "LATIN CAPITAL LETTER I WITH CARON"},
    {0x01D0, "i", "LATIN SMALL LETTER I WITH CARON"},
    {0x01D1, "O", "LATIN CAPITAL LETTER O WITH CARON"},
    {0x01D2, "o", "LATIN SMALL LETTER O WITH CARON"},
    {0x01D3, "U", "LATIN CAPITAL LETTER U WITH CARON"},
    {0x01D4, "u", "LATIN SMALL LETTER U WITH CARON"},
    {0x01D5, "U", "LATIN CAPITAL LETTER U WITH DIAERESIS AND MACRON"},
    {0x01D6, "u", "LATIN SMALL LETTER U WITH DIAERESIS AND MACRON"},
    {0x01D7, "U", "LATIN CAPITAL LETTER U WITH DIAERESIS AND ACUTE"},
    {0x01D8, "u", "LATIN SMALL LETTER U WITH DIAERESIS AND ACUTE"},
    {0x01D9, "U", "LATIN CAPITAL LETTER U WITH DIAERESIS AND CARON"},
    {0x01DA, "u", "LATIN SMALL LETTER U WITH DIAERESIS AND CARON"},
    {0x01DB, "U", "LATIN CAPITAL LETTER U WITH DIAERESIS AND GRAVE"},
    {0x01DC, "u", "LATIN SMALL LETTER U WITH DIAERESIS AND GRAVE"},
    {0x01DE, "A", "LATIN CAPITAL LETTER A WITH DIAERESIS AND MACRON"},
    {0x01DF, "a", "LATIN SMALL LETTER A WITH DIAERESIS AND MACRON"},
    {0x01E0, "A", "LATIN CAPITAL LETTER A WITH DOT ABOVE AND MACRON"},
    {0x01E1, "a", "LATIN SMALL LETTER A WITH DOT ABOVE AND MACRON"},
    {0x01E2, "\xc3\x86", "LATIN CAPITAL LETTER AE WITH MACRON"},
    {0x01E3, "\xc3\xa6", "LATIN SMALL LETTER AE WITH MACRON"},
    {0x01E6, "G", "LATIN CAPITAL LETTER G WITH CARON"},
    {0x01E7, "g", "LATIN SMALL LETTER G WITH CARON"},
    {0x01E8, "K", "LATIN CAPITAL LETTER K WITH CARON"},
    {0x01E9, "k", "LATIN SMALL LETTER K WITH CARON"},
    {0x01EA, "O", "LATIN CAPITAL LETTER O WITH OGONEK"},
    {0x01EB, "o", "LATIN SMALL LETTER O WITH OGONEK"},
    {0x01EC, "O", "LATIN CAPITAL LETTER O WITH OGONEK AND MACRON"},
    {0x01ED, "o", "LATIN SMALL LETTER O WITH OGONEK AND MACRON"},
    {0x01F0, "j", "LATIN SMALL LETTER J WITH CARON"},
    {0x01F4, "G", "LATIN CAPITAL LETTER G WITH ACUTE"},
    {0x01F5, "g", "LATIN SMALL LETTER G WITH ACUTE"},
    {0x01F8, "N", "LATIN CAPITAL LETTER N WITH GRAVE"},
    {0x01F9, "n", "LATIN SMALL LETTER N WITH GRAVE"},
    {0x01FA, "A", "LATIN CAPITAL LETTER A WITH RING ABOVE AND ACUTE"},
    {0x01FB, "a", "LATIN SMALL LETTER A WITH RING ABOVE AND ACUTE"},
    {0x01FC, "\xc3\x86", "LATIN CAPITAL LETTER AE WITH ACUTE"},
    {0x01FD, "\xc3\xa6", "LATIN SMALL LETTER AE WITH ACUTE"},
    {0x0200, "A", "LATIN CAPITAL LETTER A WITH DOUBLE GRAVE"},
    {0x0201, "a", "LATIN SMALL LETTER A WITH DOUBLE GRAVE"},
    {0x0202, "A", "LATIN CAPITAL LETTER A WITH INVERTED BREVE"},
    {0x0203, "a", "LATIN SMALL LETTER A WITH INVERTED BREVE"},
    {0x0204, "E", "LATIN CAPITAL LETTER E WITH DOUBLE GRAVE"},
    {0x0205, "e", "LATIN SMALL LETTER E WITH DOUBLE GRAVE"},
    {0x0206, "E", "LATIN CAPITAL LETTER E WITH INVERTED BREVE"},
    {0x0207, "e", "LATIN SMALL LETTER E WITH INVERTED BREVE"},
    {0x0208, "I", "LATIN CAPITAL LETTER I WITH DOUBLE GRAVE"},
    {0x0209, "i", "LATIN SMALL LETTER I WITH DOUBLE GRAVE"},
    {0x020A, "I", "LATIN CAPITAL LETTER I WITH INVERTED BREVE"},
    {0x020B, "i", "LATIN SMALL LETTER I WITH INVERTED BREVE"},
    {0x020C, "O", "LATIN CAPITAL LETTER O WITH DOUBLE GRAVE"},
    {0x020D, "o", "LATIN SMALL LETTER O WITH DOUBLE GRAVE"},
    {0x020E, "O", "LATIN CAPITAL LETTER O WITH INVERTED BREVE"},
    {0x020F, "o", "LATIN SMALL LETTER O WITH INVERTED BREVE"},
    {0x0210, "R", "LATIN CAPITAL LETTER R WITH DOUBLE GRAVE"},
    {0x0211, "r", "LATIN SMALL LETTER R WITH DOUBLE GRAVE"},
    {0x0212, "R", "LATIN CAPITAL LETTER R WITH INVERTED BREVE"},
    {0x0213, "r", "LATIN SMALL LETTER R WITH INVERTED BREVE"},
    {0x0214, "U", "LATIN CAPITAL LETTER U WITH DOUBLE GRAVE"},
    {0x0215, "u", "LATIN SMALL LETTER U WITH DOUBLE GRAVE"},
    {0x0216, "U", "LATIN CAPITAL LETTER U WITH INVERTED BREVE"},
    {0x0217, "u", "LATIN SMALL LETTER U WITH INVERTED BREVE"},
    {0x0218, "S", "LATIN CAPITAL LETTER S WITH COMMA BELOW"},
    {0x0219, "s", "LATIN SMALL LETTER S WITH COMMA BELOW"},
    {0x021A, "T", "LATIN CAPITAL LETTER T WITH COMMA BELOW"},
    {0x021B, "t", "LATIN SMALL LETTER T WITH COMMA BELOW"},
    {0x021E, "H", "LATIN CAPITAL LETTER H WITH CARON"},
    {0x021F, "h", "LATIN SMALL LETTER H WITH CARON"},
    {0x0226, "A", "LATIN CAPITAL LETTER A WITH DOT ABOVE"},
    {0x0227, "a", "LATIN SMALL LETTER A WITH DOT ABOVE"},
    {0x0228, "E", "LATIN CAPITAL LETTER E WITH CEDILLA"},
    {0x0229, "e", "LATIN SMALL LETTER E WITH CEDILLA"},
    {0x022A, "O", "LATIN CAPITAL LETTER O WITH DIAERESIS AND MACRON"},
    {0x022B, "o", "LATIN SMALL LETTER O WITH DIAERESIS AND MACRON"},
    {0x022C, "O", "LATIN CAPITAL LETTER O WITH TILDE AND MACRON"},
    {0x022D, "o", "LATIN SMALL LETTER O WITH TILDE AND MACRON"},
    {0x022E, "O", "LATIN CAPITAL LETTER O WITH DOT ABOVE"},
    {0x022F, "o", "LATIN SMALL LETTER O WITH DOT ABOVE"},
    {0x0230, "O", "LATIN CAPITAL LETTER O WITH DOT ABOVE AND MACRON"},
    {0x0231, "o", "LATIN SMALL LETTER O WITH DOT ABOVE AND MACRON"},
    {0x0232, "Y", "LATIN CAPITAL LETTER Y WITH MACRON"},
    {0x0233, "y", "LATIN SMALL LETTER Y WITH MACRON"},
    {0x02B9, "'", "MODIFIER LETTER PRIME"},
    {0x02BA, "\"", "MODIFIER LETTER DOUBLE PRIME"},
    {0x02BB, "'", "MODIFIER LETTER TURNED COMMA"},
    {0x02BC, "'", "MODIFIER LETTER APOSTROPHE"},
    {0x02C6, "^", "MODIFIER LETTER CIRCUMFLEX ACCENT"},
    {0x02C7, "^", "CARON"},
    {0x02C8, "'", "MODIFIER LETTER VERTICAL LINE"},
    {0x02CB, "`", "MODIFIER LETTER GRAVE ACCENT"},
    {0x02D0, ":", "MODIFIER LETTER TRIANGULAR COLON"},
    {0x02DC, "~", "SMALL TILDE"},
    {0x2002, " ", "EN SPACE"},
    {0x2003, " ", "EM SPACE"},
    {0x2004, " ", "THREE-PER-EM SPACE"},
    {0x2005, " ", "FOUR-PER-EM SPACE"},
    {0x2006, " ", "SIX-PER-EM SPACE"},
    {0x2007, " ", "FIGURE SPACE"},
    {0x2008, " ", "PUNCTUATION SPACE"},
    {0x2009, " ", "THIN SPACE"},
    {0x200A, " ", "HAIR SPACE"},
    {0x200B, "", "ZERO WIDTH SPACE"},
    {0x200C, "", "ZERO WIDTH NON-JOINER"},
    {0x200D, "", "ZERO WIDTH JOINER"},
    {0x200E, "", "LEFT-TO-RIGHT MARK"},
    {0x200F, "", "RIGHT-TO-LEFT MARK"},
    {0x2010, "-", "HYPHEN"},
    {0x2011, "-", "NON-BREAKING HYPHEN"},
    {0x2012, "-", "FIGURE DASH"},
    {0x2013, "-", "EN DASH"},
    {0x2014, "-", "EM DASH"},
    {0x2015, "-", "HORIZONTAL BAR"},
    {0x2016, "||", "DOUBLE VERTICAL LINE"},
    {0x2017, "_", "DOUBLE LOW LINE"},
    {0x2018, "'", "LEFT SINGLE QUOTATION MARK"},
    {0x2019, "'", "RIGHT SINGLE QUOTATION MARK"},
    {0x201A, ",", "SINGLE LOW-9 QUOTATION MARK"},
    {0x201B, "'", "SINGLE HIGH-REVERSED-9 QUOTATION MARK"},
    {0x201C, "\"", "LEFT DOUBLE QUOTATION MARK"},
    {0x201D, "\"", "RIGHT DOUBLE QUOTATION MARK"},
    {0x201E, "\"", "DOUBLE LOW-9 QUOTATION MARK"},
    {0x201F, "\"", "DOUBLE HIGH-REVERSED-9 QUOTATION MARK"},
    {0x2020, "+", "DAGGER"},
    {0x2021, "+", "DOUBLE DAGGER"},
    {0x2022, "\xe2\x88\x99", "BULLET"},
    {0x2023, ">", "TRIANGULAR BULLET"},
    {0x2024, ".", "ONE DOT LEADER"},
    {0x2025, "..", "TWO DOT LEADER"},
    {0x2026, "...", "HORIZONTAL ELLIPSIS"},
    {0x2027, "-", "HYPHENATION POINT"},
    {0x202F, " ", "NARROW NO-BREAK SPACE"},
    {0x2030, "%", "PER MILLE SIGN"},
    {0x2032, "'", "PRIME"},
    {0x2033, "\"", "DOUBLE PRIME"},
    {0x2035, "`", "REVERSED PRIME"},
    {0x2039, "<", "SINGLE LEFT-POINTING ANGLE QUOTATION MARK"},
    {0x203A, ">", "SINGLE RIGHT-POINTING ANGLE QUOTATION MARK"},
    {0x203C, "!!", "DOUBLE EXCLAMATION MARK"},
    {0x2043, "-", "HYPHEN BULLET"},
    {0x2044, "/", "FRACTION SLASH"},
    {0x205F, " ", "MEDIUM MATHEMATICAL SPACE"},
    {0x2060, "", "WORD JOINER"},
    {0x20AC, "EUR", "EURO SIGN"},
    {0x2122, "(TM)", "TRADE MARK SIGN"},
    {0x2190, "<-", "LEFTWARDS ARROW"},
    {0x2192, "->", "RIGHTWARDS ARROW"},
    {0x2194, "<->", "LEFT RIGHT ARROW"},
    {0x21A6, "|->", "RIGHTWARDS ARROW FROM BAR"},
    {0x21D0, "<=", "LEFTWARDS DOUBLE ARROW"},
    {0x21D2, "=>", "RIGHTWARDS DOUBLE ARROW"},
    {0x21D4, "<=>", "LEFT RIGHT DOUBLE ARROW"},
    {0x2212, "-", "MINUS SIGN"},
    {0x2215, "/", "DIVISION SLASH"},
    {0x2216, "\\", "SET MINUS"},
    {0x2217, "*", "ASTERISK OPERATOR"},
    {0x2223, "|", "DIVIDES"},
    {0x2225, "||", "PARALLEL TO"},
    {0x223C, "~", "TILDE OPERATOR"},
    {0x2260, "!=", "NOT EQUAL TO"},
    {0x2262, "!=", "NOT IDENTICAL TO"},
    {0x226A, "<<", "MUCH LESS-THAN"},
    {0x226B, ">>", "MUCH GREATER-THAN"},
    {0x22A3, "-|", "LEFT TACK"},
    {0x22C5, "\xc2\xb7", "DOT OPERATOR"},
    {0x2329, "<", "LEFT-POINTING ANGLE BRACKET"},
    {0x232A, ">", "RIGHT-POINTING ANGLE BRACKET"},
    {0x25AA, "\xe2\x96\xa0", "BLACK SMALL SQUARE"},
    {0x25AB, "\xe2\x96\xa0", "WHITE SMALL SQUARE"},
    {0x25CB, "o", "WHITE CIRCLE"},
    {0x25CF, "\xe2\x88\x99", "BLACK CIRCLE"},
    {0x25E6, "o", "WHITE BULLET"},
    {0x2713, "v", "CHECK MARK"},
    {0x2717, "x", "BALLOT X"},
    {0x27E8, "<", "MATHEMATICAL LEFT ANGLE BRACKET"},
    {0x27E9, ">", "MATHEMATICAL RIGHT ANGLE BRACKET"},
    {0xFEFF, "", "ZERO WIDTH NO-BREAK SPACE"},
    {0xFFFD, "?", "REPLACEMENT CHARACTER"},
};

constexpr bool sorted_table() {
  // Starts at 1 because each row is compared with the one before it. The comparison is strict, so
  // a character entered twice fails just as a misplaced one does: after 0x00A6, both a second
  // 0x00A6 and a 0x00A5 are refused.
  for (std::size_t i = 1; i < std::size(kFolds); ++i)
    if (!(kFolds[i - 1].from < kFolds[i].from)) return false;
  return true;
}
// A binary search gives no sign that its table is out of order; it would simply miss some rows,
// and their characters would come out as question marks. Stopping the build here forces a new row
// into its place by code point.
static_assert(sorted_table(), "kFolds must be sorted by character");

// Looks up the row for a character by binary search and returns null when there is none, which
// callers must test for. The pointer leads into the constant table, so it stays valid for the
// whole run and is not to be freed.
const Fold* find_fold(char32_t c) {
  const auto* end = std::end(kFolds);
  // The lambda compares a row with a bare character, in the argument order that std::lower_bound
  // uses. The result is the first row whose character is not below c, which need not be the row
  // for c itself.
  const auto* it = std::lower_bound(std::begin(kFolds), end, c,
                                    [](const Fold& f, char32_t v) { return f.from < v; });
  // The end test must come first, as a character above the last row, such as U+1F600, leaves
  // nothing to dereference. The second test rejects a near miss: U+00A5 has no row, so the search
  // stops at U+00A6 and the answer is null.
  return it != end && it->from == c ? it : nullptr;
}

// Covers the one block U+0300 to U+036F, both ends included. fold_to_cp437 drops these marks,
// whereas a combining mark from another block ends as a question mark there.
bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Writes a character as UTF-8 by cutting its bits into groups of six from the right. The last
// groups go into continuation bytes, marked by 0x80, and the lead byte holds the remaining bits
// below a prefix that tells the length. cp437_has uses it to hand one character to a converter
// that takes strings.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    // For U+00E9 the lead byte is 0xC0 | 3 = C3 and the second is 0x80 | 0x29 = A9.
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For U+20AC the three bytes are 0xE0 | 2 = E2, 0x80 | 2 = 82 and 0x80 | 0x2C = AC.
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    // For U+1F600 the top group is 0, so the bytes are F0, then 0x80 | 0x1F = 9F, 0x80 | 0x18 = 98
    // and 80.
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Decodes the character at s[i] and moves i past it, returning the code point, or -1 for a
// malformed sequence. i must be below s.size(), because the first byte is read without a test. On
// failure i moves by exactly one byte, which keeps the caller's loop advancing and gives the
// following byte a fresh try; decode_utf8 in cp437.cpp instead moves past the continuation bytes
// it had already accepted.
long decode_utf8_at(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the number of continuation bytes: 110 means one, 1110 two
  // and 11110 three. E2 shifted right by 4 is 14, so two more bytes must follow.
  const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // Neither a continuation byte, 0x80 to 0xBF, nor a byte from 0xF8 up can begin a character. The
  // comma expression steps over it before returning.
  if (extra < 0) return ++i, -1;
  // The mask strips the length prefix and keeps the payload. For E2 80 94 it leaves 2; the loop
  // then makes 2 * 64 + 0 = 0x80 and 0x80 * 64 + 0x14 = 0x2014, the em dash.
  long cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  // The lead byte's position is kept because both failure paths below count from it, however far
  // the loop has moved i.
  const std::size_t start = i++;
  for (int k = 0; k < extra; ++k, ++i) {
    // The length test comes before the read, so a sequence cut off by the end of the text counts
    // as malformed instead of being read past its end.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Resuming right after the lead byte keeps a good character that follows a broken one. In E2
      // 80 41 the first call fails at 41, the second fails on the stray 80, and the third returns
      // the letter A.
      i = start + 1;
      return -1;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by the number of continuation bytes.
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  // The bit pattern can be right and the value still not allowed. C1 81 gives 0x41, which fits in
  // one byte; F4 90 80 80 gives 0x110000, past the end of Unicode; ED A0 80 gives the surrogate
  // 0xD800.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    i = start + 1;
    return -1;
  }
  return cp;
}

// Encodes the character and asks utf8_to_cp437 whether it converts, so the answer comes from the
// same table as the final conversion and cannot drift away from it. ASCII, control characters
// included, is answered at once without building a string.
bool cp437_has(char32_t c) {
  if (c < 0x80) return true;
  std::string one;
  append_utf8(one, c);
  return utf8_to_cp437(one).has_value();
}

// Gives the replacement text from the table, as UTF-8. An empty result has two meanings: the
// character has no row, or its row drops it, as for U+200B. It does not ask first whether the code
// page holds the character, so a caller that needs to know calls cp437_has as well.
std::string_view nearest_cp437_form(char32_t c) {
  // The view refers to a string literal in the table, so it outlives the call and the caller may
  // keep it.
  if (const Fold* f = find_fold(c)) return f->to;
  return {};
}

// Builds a label for messages: the code point, followed by the name when the table has one. U+2014
// gives "U+2014 EM DASH", while U+0041 has no row and gives "U+0041" alone.
std::string describe_character(char32_t c) {
  // Sixteen bytes hold the longest possible result: "U+", eight hexadecimal digits for a 32-bit
  // value and the closing zero make eleven.
  char code[16];
  // Four digits is a minimum, padded with zeros, not a limit: 0xA9 is written U+00A9 and 0x1F600
  // is written U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
  const Fold* f = find_fold(c);
  // The null test has to come before the name is read. An empty name is treated like a missing
  // row, so that no blank is left at the end.
  return f && *f->name ? std::string(code) + " " + f->name : std::string(code);
}

// Replaces what the code page cannot hold and returns UTF-8 again. The counters are added to and
// not reset, so one FoldCounts can gather the totals of several texts. Each character adds to at
// most one counter, and one that is kept adds to none. For "A", U+2014, "B" the result is "A-B"
// and mapped grows by 1.
std::string fold_to_cp437(std::string_view utf8, FoldCounts& counts) {
  std::string out;
  // A first estimate, not a bound: U+00BE takes two bytes and becomes the three of "3/4", in which
  // case the string may grow further.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Kept so that a character that needs no change can be copied as its original bytes, without
    // encoding it again.
    const std::size_t start = i;
    const long cp = decode_utf8_at(utf8, i);
    // Must be settled before the cast to char32_t below, which would turn -1 into a huge code
    // point. As the decoder moves on by one byte, a broken sequence may give several question
    // marks: E2 80 at the end of a text gives two and adds 2 to malformed.
    if (cp < 0) {
      ++counts.malformed;
      out.push_back('?');
      continue;
    }
    const auto c = char32_t(cp);
    // The code page comes first so that a letter it has keeps its accent: U+00E9 stays as it is,
    // while U+00E3, which it lacks, goes on to the table and becomes a plain a.
    if (cp437_has(c)) {
      out.append(utf8.substr(start, i - start));
    } else if (const Fold* f = find_fold(c)) {
      // Counts the characters replaced, not the ones written: U+2026 adds 1 though it yields three
      // full stops, and U+FEFF adds 1 though it yields nothing. Columns in the result can
      // therefore differ from those in the source.
      ++counts.mapped;
      out.append(f->to);
    } else if (is_combining_mark(c)) {
      // Only the mark is dropped, so an e followed by U+0301 becomes a plain e, although the
      // single character U+00E9 would have been kept. A mark with no letter before it is dropped
      // and counted in the same way.
      ++counts.mapped;  // the accent of the letter before; the letter stays
    } else {
      // No form is known, as for a Chinese character or an emoji. One question mark stands for the
      // whole character, however many bytes it took, and the separate counter tells this loss
      // apart from malformed input, which leaves the same sign.
      ++counts.unmapped;
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace hdx
