// What one document line becomes on paper, byte for byte.
#include "reader/print/print_line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/print/printer_table.h"

namespace lumo {
namespace {

// The codes are ints so that values above 127 can be written in braces; as chars they would be
// narrowing and not compile where char is signed.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

template <std::size_t N>
void set_codes(CodeString<N>& dest, std::string_view codes) {
  // The old codes are cleared first, or a shorter string would keep the tail of the previous one.
  // The codes must fit into dest, since std::copy checks no bounds.
  dest.bytes.fill(0);
  std::copy(codes.begin(), codes.end(), dest.bytes.begin());
}

TEST(PrintLineLayout, TextLineStopsAtLinkDataLineEndsAndNul) {
  // The octal escape ends after three digits, so the byte is 0x1F and "1234,5" is the link data
  // behind it.
  EXPECT_EQ(text_line_of("entry\0371234,5\r\n"), "entry");
  EXPECT_EQ(text_line_of("abc\rdef\n"), "abc");
  EXPECT_EQ(text_line_of("abc\ndef"), "abc");
  // The explicit length keeps the bytes after the NUL in the view; without it the view itself
  // would end there and nothing would be tested.
  EXPECT_EQ(text_line_of(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(text_line_of(std::string(200, 'x')).size(), 127u);
}

TEST(PrintLineLayout, VisibleLengthAndMargins) {
  // Blanks and 0x14 bytes at the end do not count, so a line is not moved left for something that
  // cannot be seen.
  EXPECT_EQ(visible_length("ab  \x14 \x14"), 2);
  EXPECT_EQ(visible_length("  "), 0);
  EXPECT_EQ(line_margin(78, 76, 5), 2);  // moved left to end within the width
  EXPECT_EQ(line_margin(78, 80, 5), 0);  // never below 0, and the line is not cut
  EXPECT_EQ(line_margin(78, 10, 5), 5);
  EXPECT_EQ(line_margin(78, 10, -3), 0);
}

TEST(PrintLineLayout, FrameOfALine) {
  PrintParams p;
  set_codes(p.at_sol, "<");
  set_codes(p.at_eol, ">");
  set_codes(p.new_line, "\r\n\n");
  // The order is start code, margin, text, end code, new line. The start code stands before the
  // margin, and the trailing 0x14 bytes are dropped.
  EXPECT_EQ(layout_line("text\x14\x14", 3, p, true), "<   text>\r\n\n");
  EXPECT_EQ(layout_line("", 2, PrintParams{}, true), "  \r\n");
  const std::string eighty(80, 'w');
  EXPECT_EQ(layout_line(eighty, 0, PrintParams{}, false), eighty + "\r\n");
}

TEST(PrintLineLayout, BracketsBecomeBoldCodesAndBackslashEscapes) {
  PrintParams p;
  // The two blanks after "bc" are the default stop code.
  EXPECT_EQ(layout_line("A[bc]d", 0, p, true), "Abc  d\r\n");  // default: no start code, two blanks
  set_codes(p.start_bold, "\x1b\x45");
  set_codes(p.stop_bold, "\x1b\x46");
  EXPECT_EQ(layout_line("A[bc]d", 0, p, true), "A\033Ebc\033Fd\r\n");
  EXPECT_EQ(layout_line("a\\[b", 0, p, true), "a[b\r\n");
  EXPECT_EQ(layout_line("a\\\\b", 0, p, true), "a\\b\r\n");
}

TEST(PrintLineLayout, TranslatedAndUntranslatedBytes) {
  const PrintParams p;
  struct Case {
    int byte;
    int translated;
    int untranslated;
  };
  const std::vector<Case> cases = {
      {0x82, 'e', 0x82}, {0xC4, '-', 0xC4}, {0x07, '?', ' '},  {0xFA, ' ', ' '}, {0xCD, '=', 0xCD}, {0xB3, '|', 0xB3},
      {0xB1, 'X', 0xB1}, {0x9C, 'L', 0x9C}, {0x7F, '?', 0x7F}, {0x1E, '^', ' '}, {0xFF, '?', 0xFF}, {'z', 'z', 'z'},
  };
  for (const auto& c : cases) {
    const std::string text = bytes({'x', c.byte});  // not first: a leading 0x1E is a blank
    EXPECT_EQ(layout_line(text, 0, p, true), bytes({'x', c.translated, '\r', '\n'})) << c.byte;
    EXPECT_EQ(layout_line(text, 0, p, false), bytes({'x', c.untranslated, '\r', '\n'})) << c.byte;
  }
  // A first byte of 0x1E prints as a blank, whereas inside a line it becomes ^ under translation,
  // see the table above.
  EXPECT_EQ(layout_line("\036ab", 0, p, true), " ab\r\n");
  // An escaped byte goes out as it is, even under translation.
  EXPECT_EQ(layout_line("\\\x82", 0, p, true), "\x82\r\n");
}

TEST(PrintLineLayout, PrinterTableKeepsPrintableAscii) {
  for (int c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(printer_table[c], c);
  EXPECT_EQ(printer_table[0xE1], 'b');
  EXPECT_EQ(printer_table[0xFE], ' ');
}

TEST(PrintLineLayout, CharCodesTakePrecedenceInBothModes) {
  PrintParams p;
  p.char_codes[156] = "\x1bR3\x9c";
  p.char_codes['['] = "{";
  for (const bool translate : {true, false}) {
    // An entry goes out as it stands, in place of both translation and the meaning of a bracket:
    // below, [ becomes { while ] still sends the stop code's two blanks.
    EXPECT_EQ(layout_line("a\234b", 0, p, translate), "a\x1bR3\234b\r\n");
    EXPECT_EQ(layout_line("[x]", 0, p, translate), "{x  \r\n");
    EXPECT_EQ(layout_line("\\\x9c", 0, p, translate), "\x9c\r\n");  // escaped: no entry lookup
  }
  // An empty entry is not the same as no entry: it removes the character, here the A of BAD.
  p.char_codes['A'] = "";
  EXPECT_EQ(layout_line("BAD", 0, p, true), "BD\r\n");
}

TEST(PrintLineLayout, EscapesNeverReachBeyondTheLine) {
  const PrintParams p;
  // ESC takes up to three following bytes with it, and none of them is printed. At the end of a
  // line there may be fewer, and the line simply ends.
  EXPECT_EQ(layout_line("a\033123b", 0, p, true), "ab\r\n");
  EXPECT_EQ(layout_line("a\03312", 0, p, true), "a\r\n");
  EXPECT_EQ(layout_line("a\x1b", 0, p, true), "a\r\n");
  EXPECT_EQ(layout_line("a\\", 0, p, true), "a\r\n");
  // The line handed over ends where the view ends: bytes behind it stay unread.
  const std::string backing = std::string("a\x1b") + "XYZ";
  EXPECT_EQ(layout_line(std::string_view(backing).substr(0, 3), 0, p, true), "a\r\n");
}

}  // namespace
}  // namespace lumo
