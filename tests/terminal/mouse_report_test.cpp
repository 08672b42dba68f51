// Mouse reports in the terminal's byte stream: the SGR form becomes mouse
// events; every other form, and anything malformed, is swallowed whole and
// never typed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/terminal/key_decoder.h"

namespace lumo {

// This stands outside the unnamed namespace because GoogleTest looks for it in the namespace of
// MouseEvent and would not find it inside. Rows and columns print as stored, counted from zero.
void PrintTo(const MouseEvent& e, std::ostream* os) {
  *os << "button " << static_cast<int>(e.button) << (e.released ? " released" : " pressed") << " at " << e.row << ","
      << e.col;
}

namespace {

using Inputs = std::vector<Input>;
constexpr KeyDecoder::Millis kWait = KeyDecoder::kEscapeWait;

// Takes the row first, counted from zero, while a report sends the column first, counted from one.
Input at(MouseButton button, int row, int col, bool released = false) {
  return MouseEvent{.button = button, .released = released, .row = row, .col = col};
}

// Everything decoded from bytes that came at once, then after the wait.
Inputs decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes, 0);
  Inputs inputs;
  while (auto input = decoder.next_input(0)) inputs.push_back(*input);
  while (auto input = decoder.next_input(10 * kWait)) inputs.push_back(*input);
  return inputs;
}

// The unnamed namespace keeps this apart from the key tests' Case, which has a different layout,
// should both be linked into one program.
struct Case {
  const char* name;
  std::string bytes;
  Inputs inputs;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MouseReports : public testing::TestWithParam<Case> {};

TEST_P(MouseReports, DecodeOrAreSwallowed) { EXPECT_EQ(decode(GetParam().bytes), GetParam().inputs); }

// A report is button;column;row with M for a press and m for a release, so 0;10;5 is the left
// button at row 4, column 9. Button bits 4, 8 and 16 are modifiers and are masked off: 84 is 64 +
// 16 + 4, wheel up. Bit 32 marks motion, so 34 is dropped. The trailing z shows that swallowing
// stops right at the report's end. The old form has no end byte, so its three bytes are taken by
// count, even 0xFF.
const Case kReports[] = {
    {"left press and release",
     "\033[<0;10;5M\033[<0;10;5m",
     {at(MouseButton::kLeft, 4, 9), at(MouseButton::kLeft, 4, 9, true)}},
    {"middle and right",
     "\033[<1;1;1M\033[<2;80;25M",
     {at(MouseButton::kMiddle, 0, 0), at(MouseButton::kRight, 24, 79)}},
    {"wheel up and down",
     "\033[<64;3;4M\033[<65;3;4M",
     {at(MouseButton::kWheelUp, 3, 2), at(MouseButton::kWheelDown, 3, 2)}},
    {"Shift, Alt and Ctrl are ignored",
     "\033[<4;2;2M\033[<8;2;2M\033[<16;2;2M\033[<84;2;2M",
     {at(MouseButton::kLeft, 1, 1), at(MouseButton::kLeft, 1, 1), at(MouseButton::kLeft, 1, 1),
      at(MouseButton::kWheelUp, 1, 1)}},
    {"beyond the old forms' limit of 223", "\033[<0;300;1000M", {at(MouseButton::kLeft, 999, 299)}},
    {"largest number", "\033[<0;65535;65535M", {at(MouseButton::kLeft, 65534, 65534)}},
    {"leading zeros", "\033[<00;007;0009M", {at(MouseButton::kLeft, 8, 6)}},
    {"keys around a report", "a\033[<0;1;1Mb", {KeyCode{'a'}, at(MouseButton::kLeft, 0, 0), KeyCode{'b'}}},
    {"motion and drags", "\033[<32;5;5M\033[<35;5;5M\033[<34;9;9Mz", {KeyCode{'z'}}},
    {"sideways wheel and extra buttons", "\033[<66;1;1M\033[<67;1;1M\033[<128;1;1M\033[<129;1;1mz", {KeyCode{'z'}}},
    {"wheel release", "\033[<64;1;1mz", {KeyCode{'z'}}},
    {"missing and extra numbers", "\033[<0;5M\033[<0;1;2;3M\033[<;1;1M\033[<0;;1M\033[<0;1;Mz", {KeyCode{'z'}}},
    {"coordinate zero", "\033[<0;0;5M\033[<0;5;0Mz", {KeyCode{'z'}}},
    {"number too large", "\033[<0;65536;1M\033[<0;1;99999999999Mz", {KeyCode{'z'}}},
    {"other final byte", "\033[<0;1;1X\033[<0;1;1~z", {KeyCode{'z'}}},
    {"intermediate and sub-parameters", "\033[<0;1;1 M\033[<0:1;1;1Mz", {KeyCode{'z'}}},
    {"old form: three raw bytes", "\033[M !!\033[M#5(z", {KeyCode{'z'}}},
    {"old form with bytes past ASCII", "\033[M \xff\xfez", {KeyCode{'z'}}},
    {"decimal form of other terminals", "\033[32;10;5M\033[35;1;1Mz", {KeyCode{'z'}}},
    {"control byte inside is read anew", "\033[<0;1\r", {KeyCode{0x0D}}},
};
INSTANTIATE_TEST_SUITE_P(Sgr, MouseReports, testing::ValuesIn(kReports));

TEST(MouseReportLimits, HugeNumbersAreSwallowedWithoutTypingADigit) {
  // Forty nines overflow a 64-bit integer, while 5000 zeros have a tiny value but great length, so
  // both the arithmetic and the storage are tried.
  for (const std::string& field : {std::string(40, '9'), std::string(200, '1'), std::string(5000, '0')}) {
    EXPECT_EQ(decode("\033[<0;" + field + ";1Mz"), Inputs{KeyCode{'z'}}) << field.size() << " digits";
    EXPECT_EQ(decode("\033[<" + field + "Mz"), Inputs{KeyCode{'z'}}) << field.size() << " digits";
  }
}

TEST(MouseReportLimits, EndlessCsiIsSwallowedToItsFinalByte) {
  EXPECT_EQ(decode("\033[" + std::string(300, '1') + "~q"), Inputs{KeyCode{'q'}});
}

TEST(MouseReportTiming, ReportSplitAcrossReadsWaitsForItsEnd) {
  KeyDecoder decoder;
  decoder.feed("\033[<0;1", 0);
  EXPECT_EQ(decoder.next_input(5), std::nullopt);
  // The wait still counts from time 0; asking at 5 did not extend it.
  EXPECT_EQ(decoder.deadline(), kWait);
  decoder.feed("2;7", 10);
  EXPECT_EQ(decoder.next_input(15), std::nullopt);
  decoder.feed("M", 20);
  // The column's digits were split between reads: 1 and 2 join to 12, which is column 11 from
  // zero.
  EXPECT_EQ(decoder.next_input(20), at(MouseButton::kLeft, 6, 11));
  EXPECT_FALSE(decoder.holds_bytes());
}

// A report whose end comes after the wait is cut off, but its end is never
// typed: the digits of a late tail would be typed labels.
TEST(MouseReportTiming, LateEndOfAReportIsDroppedNotTyped) {
  KeyDecoder decoder;
  decoder.feed("\033[<0;1", 0);
  EXPECT_EQ(decoder.next_input(2 * kWait), std::nullopt);
  // No bytes are held any more, yet the decoder has to remember that it cut a report short, or the
  // tail fed next would be typed as "2;7M".
  EXPECT_FALSE(decoder.holds_bytes());
  decoder.feed("2;7Mx", 3 * kWait);
  // Dropping ends with the M, so the x in the same read is a key again.
  EXPECT_EQ(decoder.next_input(3 * kWait), Input{KeyCode{'x'}});
  EXPECT_EQ(decoder.next_input(3 * kWait), std::nullopt);
}

TEST(MouseReportTiming, TypingLongAfterABrokenReportIsKeys) {
  KeyDecoder decoder;
  decoder.feed("\033[<0;1", 0);
  EXPECT_EQ(decoder.next_input(2 * kWait), std::nullopt);
  // The memory of the broken report must have lapsed by now. The tests only bound when: a tail
  // three waits after the start is dropped, a digit after a hundred is typed.
  decoder.feed("5", 100 * kWait);
  EXPECT_EQ(decoder.next_input(100 * kWait), Input{KeyCode{'5'}});
}

TEST(MouseReportKeys, NextGivesTheKeysAndDropsTheReports) {
  KeyDecoder decoder;
  decoder.feed("a\033[<0;1;1M\033[<64;1;1Mb", 0);
  EXPECT_EQ(decoder.next(0), KeyCode{'a'});
  // This call has to pass over both reports and go on to the b; returning empty at a report would
  // tell a reading loop that nothing is ready.
  EXPECT_EQ(decoder.next(0), KeyCode{'b'});
  EXPECT_EQ(decoder.next(0), std::nullopt);
}

}  // namespace
}  // namespace lumo
