/*
 * Feeds byte strings with made-up timestamps to a KeyDecoder and compares the PC key codes that
 * come out. No clock is read: feed takes the arrival time and next takes the time of asking, so a
 * test passes the escape wait just by using a larger number. The tables, grouped by terminal, go
 * through decode_at_once and so demand that complete sequences need no wait. The timing tests
 * drive a decoder by hand or use decode_then_wait to see what a lone or unfinished escape turns
 * into.
 */
#include "platform/key_codes.h"
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo {
namespace {

using Keys = std::vector<KeyCode>;
constexpr KeyDecoder::Millis kWait = KeyDecoder::kEscapeWait;

// Every key the decoder gives for bytes that all arrived at time 0, asked
// without waiting.
Keys decode_at_once(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes, 0);
  Keys keys;
  while (auto key = decoder.next(0)) keys.push_back(*key);
  return keys;
}

// The same, then asked again after the wait has run out.
Keys decode_then_wait(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes, 0);
  // The first loop stops when the decoder wants to wait; the second asks well past any deadline
  // that bytes from time 0 can set, so what was held back is settled as keys or dropped.
  Keys keys;
  while (auto key = decoder.next(0)) keys.push_back(*key);
  while (auto key = decoder.next(10 * kWait)) keys.push_back(*key);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

// GoogleTest finds this through the namespace of Case, so it must stay beside the struct. A
// failure then shows the row's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Rows share no state, since each builds its own decoder. Several sequences in one row also check
// that the decoder starts afresh after each key.
class TerminalBytes : public testing::TestWithParam<Case> {};

// Complete keys come out at once, with no wait.
TEST_P(TerminalBytes, DecodeToPcKeyCodes) { EXPECT_EQ(decode_at_once(GetParam().bytes), GetParam().keys); }

// The modifier number is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. So 8 is all three and gives
// Alt, and 6 is Shift with Ctrl and gives Ctrl. An octal escape ends after three digits, so
// "\0331" is Esc followed by '1'. The NUL row needs an explicit length, or the string would be
// empty.
const Case kXterm[] = {
    {"F1-F4", "\033OP\033OQ\033OR\033OS", {key::F1, key::F2, key::F3, key::F4}},
    {"F5-F10", "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~", {key::F5, key::F6, key::F7, key::F8, key::F9, key::F10}},
    {"Shift-F1 Shift-F5 Shift-F7 Shift-F10", "\033[1;2P\033[15;2~\033[18;2~\033[21;2~", {key::ShiftF1, key::ShiftF5, key::ShiftF7, key::ShiftF10}},
    {"Ctrl-F1 Ctrl-F8 Ctrl-F10", "\033[1;5P\033[19;5~\033[21;5~", {key::CtrlF1, key::CtrlF8, key::CtrlF10}},
    {"Alt-F1 Alt-F8 Alt-F9 Alt-F10", "\033[1;3P\033[19;3~\033[20;3~\033[21;3~", {key::AltF1, key::AltF8, key::AltF9, key::AltF10}},
    {"Alt beats Ctrl beats Shift", "\033[19;8~\033[19;6~", {key::AltF8, key::CtrlF8}},
    {"arrows normal and application",
     "\033[A\033[B\033[C\033[D\033OA\033OB\033OC\033OD",
     {key::Up, key::Down, key::Right, key::Left, key::Up, key::Down, key::Right, key::Left}},
    {"Home End both forms", "\033[H\033[F\033OH\033OF", {key::Home, key::End, key::Home, key::End}},
    {"PgUp PgDn Ins Del", "\033[5~\033[6~\033[2~\033[3~", {key::PgUp, key::PgDn, key::Ins, key::Del}},
    {"Ctrl-arrows", "\033[1;5D\033[1;5C\033[1;5H", {key::CtrlLeft, key::CtrlRight, key::CtrlHome}},
    {"Alt-arrows", "\033[1;3D\033[1;3C", {key::AltLeft, key::AltRight}},
    {"Shift-F6", "\033[17;2~", {key::ShiftF6}},
    {"Alt-X Alt-V (meta sends escape)", "\033x\033v\033X", {key::AltX, key::AltV, key::AltX}},
    {"Alt letters and digits",
     "\033q\033p\033a\033l\033z\033m\0331\0339\0330",
     {key::AltQ, key::AltP, key::AltA, key::AltL, key::AltZ, key::AltM, key::Alt1, key::Alt9, key::Alt0}},
    {"Tab Shift-Tab Enter Backspace", "\t\033[Z\r\x7f\x08", {0x09, key::ShiftTab, 0x0D, 0x08, 0x08}},
    {"Ctrl-C Ctrl-S Ctrl-Z are keys", "\x03\x13\x1a", {0x03, 0x13, 0x1A}},
    {"Ctrl-Space has no character", std::string("\0", 1), {key::CtrlAt}},
    {"unknown CSI is swallowed", "a\033[99~b\033[?25hc\033[1;2;3Ad\033[200 qe", {'a', 'b', 'c', 'd', 'e'}},
};
INSTANTIATE_TEST_SUITE_P(Xterm, TerminalBytes, testing::ValuesIn(kXterm));

// Home and End come here as numbered sequences, 1~ and 4~, where the xterm rows end in H and F.
const Case kTmux[] = {
    {"Home End", "\033[1~\033[4~", {key::Home, key::End}},
    {"modified F-keys as xterm", "\033[18;2~\033[19;3~\033[19;5~\033[21;3~", {key::ShiftF7, key::AltF8, key::CtrlF8, key::AltF10}},
    {"Alt-letter", "\033x", {key::AltX}},
    {"Alt-arrows as xterm", "\033[1;3D\033[1;3C", {key::AltLeft, key::AltRight}},
};
INSTANTIATE_TEST_SUITE_P(Tmux, TerminalBytes, testing::ValuesIn(kTmux));

// F1 to F5 carry a second '[', which must not be taken as the end of the sequence, or the letter
// after it would be typed. Shifted keys have numbers of their own, with gaps: 29 is Shift-F6 but
// 31 is Shift-F7.
const Case kLinuxConsole[] = {
    {"F1-F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", {key::F1, key::F2, key::F3, key::F4, key::F5}},
    {"F6-F10", "\033[17~\033[21~", {key::F6, key::F10}},
    {"Shift-F3 Shift-F5 Shift-F7 Shift-F10", "\033[25~\033[28~\033[31~\033[34~", {key::ShiftF3, key::ShiftF5, key::ShiftF7, key::ShiftF10}},
    {"Esc before F8 F9 F10 is Alt", "\033\033[19~\033\033[20~\033\033[21~", {key::AltF8, key::AltF9, key::AltF10}},
    {"Esc before F1 (console form)", "\033\033[[A", {key::AltF1}},
    {"Shift-F6", "\033[29~", {key::ShiftF6}},
    {"Home End", "\033[1~\033[4~", {key::Home, key::End}},
};
INSTANTIATE_TEST_SUITE_P(LinuxConsole, TerminalBytes, testing::ValuesIn(kLinuxConsole));

// Here the last byte holds the modifier: '^' for Ctrl, '$' for Shift. In the general CSI grammar
// '$' does not end a sequence, so the decoder has to treat it as an end here.
const Case kRxvtAndOthers[] = {
    {"rxvt Home End", "\033[7~\033[8~", {key::Home, key::End}},
    {"rxvt Ctrl and Shift F-keys", "\033[19^\033[19$", {key::CtrlF8, key::ShiftF8}},
    {"F1-F5 as CSI 11-15", "\033[11~\033[15~", {key::F1, key::F5}},
    {"SS3 with modifier digit", "\033O2P\033O5Q", {key::ShiftF1, key::CtrlF2}},
};
INSTANTIATE_TEST_SUITE_P(Others, TerminalBytes, testing::ValuesIn(kRxvtAndOthers));

// Typed characters come out as CP437 codes: C3 A9 is U+00E9, which gives 0x82. In the last row C3
// lacks its continuation byte, so it is dropped but the '(' after it survives. The literal is
// split before "b" because a hex escape would swallow that letter as another digit.
const Case kTyped[] = {
    {"ASCII", "Az 9~", {'A', 'z', ' ', '9', '~'}},
    {"UTF-8 letters CP437 has", "\xc3\xa9\xc3\xbc\xc3\xb1\xc2\xbd\xc3\x87", {0x82, 0x81, 0xA4, 0xAB, 0x80}},
    {"UTF-8 box and Greek", "\xe2\x94\x80\xce\xb1\xe2\x96\x88", {0xC4, 0xE0, 0xDB}},
    {"UTF-8 CP437 lacks is dropped",
     "a\xe2\x82\xac\xf0\x9f\x98\x80"
     "b",
     {'a', 'b'}},
    {"invalid and overlong UTF-8 dropped", "a\xff\xc0\xafz\xc3(", {'a', 'z', '('}},
};
INSTANTIATE_TEST_SUITE_P(Typed, TerminalBytes, testing::ValuesIn(kTyped));

TEST(KeyDecoderLatin1, BytesAreLatin1Characters) {
  KeyDecoder decoder(KeyDecoder::Encoding::kLatin1);
  // Each byte is a whole character here, whereas in UTF-8 0xE9 would start a longer one and be
  // held back.
  decoder.feed(
      "\xe9\xfc"
      "a\xa4",
      0);
  Keys keys;
  while (auto key = decoder.next(0)) keys.push_back(*key);
  EXPECT_EQ(keys, (Keys{0x82, 0x81, 'a'}));  // U+00A4 is not in CP437
}

TEST(KeyDecoderTiming, EscAloneAnswersWhenTheWaitRunsOut) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 100);
  EXPECT_EQ(decoder.next(100), std::nullopt);
  // The deadline is an absolute time counted from the byte's arrival. The wait ends exactly on it:
  // one unit earlier there is still no key.
  EXPECT_EQ(decoder.deadline(), 100 + kWait);
  EXPECT_EQ(decoder.next(100 + kWait - 1), std::nullopt);
  EXPECT_EQ(decoder.next(100 + kWait), 0x1B);
  EXPECT_FALSE(decoder.holds_bytes());
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoderTiming, EscThenLetterInsideTheWaitIsAlt) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 0);
  EXPECT_EQ(decoder.next(kWait / 2), std::nullopt);
  decoder.feed('x', kWait / 2);
  EXPECT_EQ(decoder.next(kWait / 2), key::AltX);
  // The Esc was used up by Alt-X, so no stray 0x1B may follow later.
  EXPECT_EQ(decoder.next(10 * kWait), std::nullopt);
}

// The letter came late, even if nobody asked in between: Esc, then the letter.
TEST(KeyDecoderTiming, EscThenLetterAfterTheWaitAreTwoKeys) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 0);
  decoder.feed('x', kWait + 5);
  EXPECT_EQ(decoder.next(kWait + 5), 0x1B);
  EXPECT_EQ(decoder.next(kWait + 5), 'x');
}

TEST(KeyDecoderTiming, EscEscIsEscThenWhatFollows) {
  EXPECT_EQ(decode_then_wait("\033\033"), (Keys{0x1B, 0x1B}));
  // Only the last Esc joins the letter; the one before it is a key by itself. Arrows behave the
  // same way, unlike the F-keys in the console table, where a doubled Esc means Alt.
  EXPECT_EQ(decode_at_once("\033\033x"), (Keys{0x1B, key::AltX}));
  EXPECT_EQ(decode_at_once("\033\033[A"), (Keys{0x1B, key::Up}));
  EXPECT_EQ(decode_then_wait("\033\033\033"), (Keys{0x1B, 0x1B, 0x1B}));
}

TEST(KeyDecoderTiming, EscAfterTheWaitDoesNotMakeTheFKeyAlt) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 0);
  // These are the bytes that give Alt-F8 in the console table; only the gap after the first Esc
  // differs.
  decoder.feed("\033[19~", kWait * 3);
  EXPECT_EQ(decoder.next(kWait * 3), 0x1B);
  EXPECT_EQ(decoder.next(kWait * 3), key::F8);
}

TEST(KeyDecoderTiming, SequenceSplitAcrossReadsWaitsForItsEnd) {
  KeyDecoder decoder;
  decoder.feed("\033[1", 0);
  EXPECT_EQ(decoder.next(5), std::nullopt);
  // The number 19 is cut between two reads, and modifier 3 is 1 plus Alt. The wait must be longer
  // than 10 for this to hold.
  decoder.feed("9;3~", 10);
  EXPECT_EQ(decoder.next(10), key::AltF8);
}

TEST(KeyDecoderTiming, IncompleteSequencesEndAfterTheWait) {
  EXPECT_EQ(decode_then_wait("\033["), (Keys{key::AltLeftBracket}));  // Alt-[
  EXPECT_EQ(decode_then_wait("\033O"), (Keys{key::AltO}));  // Alt-O
  // Esc with '[' or 'O' can still be an Alt key, but once a digit has followed it can only be a
  // broken sequence.
  EXPECT_EQ(decode_then_wait("\033[15"), Keys{});       // swallowed, never typed
  EXPECT_EQ(decode_then_wait("\xc3"), Keys{});
}

TEST(KeyDecoderTiming, DeadlineIsNowWhenAKeyIsComplete) {
  KeyDecoder decoder;
  decoder.feed("a", 7);
  // The deadline is the byte's arrival time, so a caller sleeping until then wakes at once.
  EXPECT_EQ(decoder.deadline(), 7);
}

TEST(KeyDecoderTiming, ControlByteInsideSequenceIsReadAnew) {
  // The control byte ends the unfinished sequence, which is lost, and then counts as input itself:
  // CR as a key, Esc as the start of a new sequence.
  EXPECT_EQ(decode_at_once("\033[1\rz"), (Keys{0x0D, 'z'}));
  EXPECT_EQ(decode_at_once("\033[1\033[A"), (Keys{key::Up}));
}

TEST(KeyDecoderLimits, EndlessSequenceIsCutOff) {
  std::string bytes = "\033[";
  bytes += std::string(200, '1');
  bytes += "~q";
  KeyDecoder decoder;
  decoder.feed(bytes, 0);
  Keys keys;
  while (auto key = decoder.next(10 * kWait)) keys.push_back(*key);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), 'q');
  // Where the cut falls is left open: digits or the '~' may come through as keys, but nothing that
  // was not in the input.
  for (KeyCode k : keys) EXPECT_TRUE(k == '1' || k == '~' || k == 'q') << k;
}

}  // namespace
}  // namespace lumo
