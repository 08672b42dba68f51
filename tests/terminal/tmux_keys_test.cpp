// Keys typed into a real terminal (tmux) under each TERM arrive at a
// TerminalPc as their PC key codes.
#include "platform/key_codes.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/tmux_session.h"

namespace lumo::test {
namespace {

struct KeyCase {
  const char* keys;  // tmux key names, or literal text when `literal`
  // Expected code, compared as the three hex digits the key printer shows.
  unsigned code;
  bool literal = false;
};

// All cases of one TERM go through a single session in this order, and each is expected to raise
// the printer's count by one, even "Escape F8", which is two keystrokes. M-x and M-X share a code
// because Alt ignores case. The literal cases at the end are two UTF-8 bytes each and must arrive
// as one key.
const KeyCase kKeys[] = {
    {"F1", key::F1},
    {"F2", key::F2},
    {"F3", key::F3},
    {"F4", key::F4},
    {"F5", key::F5},
    {"F6", key::F6},
    {"F7", key::F7},
    {"F8", key::F8},
    {"F9", key::F9},
    {"F10", key::F10},
    {"S-F1", key::ShiftF1},
    {"S-F5", key::ShiftF5},
    {"S-F7", key::ShiftF7},
    {"S-F10", key::ShiftF10},
    {"C-F1", key::CtrlF1},
    {"C-F8", key::CtrlF8},
    {"C-F10", key::CtrlF10},
    {"M-F1", key::AltF1},
    {"M-F8", key::AltF8},
    {"M-F9", key::AltF9},
    {"M-F10", key::AltF10},
    {"Escape F8", key::AltF8},  // Esc typed before an F-key is Alt + that F-key
    {"M-Left", key::AltLeft},
    {"M-Right", key::AltRight},
    {"S-F6", key::ShiftF6},
    {"M-x", key::AltX},
    {"M-v", key::AltV},
    {"M-X", key::AltX},
    {"M-q", key::AltQ},
    {"M-a", key::AltA},
    {"M-z", key::AltZ},
    {"M-1", key::Alt1},
    {"M-0", key::Alt0},
    {"Up", key::Up},
    {"Down", key::Down},
    {"Left", key::Left},
    {"Right", key::Right},
    {"Home", key::Home},
    {"End", key::End},
    {"PPage", key::PgUp},
    {"NPage", key::PgDn},
    {"IC", key::Ins},
    {"DC", key::Del},
    {"Enter", 0x00D},
    {"Escape", 0x01B},
    {"Tab", 0x009},
    {"BTab", key::ShiftTab},
    {"BSpace", 0x008},
    {"C-c", 0x003},
    {"C-s", 0x013},
    {"C-z", 0x01A},
    {"C-q", 0x011},
    {"a", 0x061},
    {"Z", 0x05A},
    {"\xc3\xa9", 0x082, true},
    {"\xc3\xbc", 0x081, true},
    {"\xc3\xb1", 0x0A4, true},
    {"\xc2\xbd", 0x0AB, true},
};

// Builds the first row the key printer should show: count 3 and code 0x00D give "LAST 3 00D".
std::string last_line(int count, unsigned code) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "LAST %d %03X", count, code);
  return buf;
}

class KeysInTmux : public testing::TestWithParam<const char*> {};

TEST_P(KeysInTmux, EveryKeyArrivesAsItsPcCode) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string term = GetParam();
  TmuxSession tmux(KEY_PRINTER, {"TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  // Keys are sent only once the printer has reported that it is running.
  ASSERT_TRUE(tmux.wait_for_text("READY")) << "the key printer did not start under TERM=" << term;
  int count = 0;
  for (const KeyCase& k : kKeys) {
    if (k.literal)
      tmux.send_text(k.keys);
    else
      tmux.send_keys(k.keys);
    ++count;
    // The trailing space keeps count 1 from matching "LAST 10".
    const std::string prefix = "LAST " + std::to_string(count) + " ";
    // Waits for the count alone, so a key that arrives with the wrong code ends the wait at once
    // and the message below can show that code.
    const bool arrived = tmux.wait_for(
        [&](const std::vector<std::string>& rows) { return !rows.empty() && rows[0].rfind(prefix, 0) == 0; });
    const auto rows = tmux.lines();
    const std::string shown = rows.empty() ? "" : rows[0];
    EXPECT_TRUE(arrived && shown == last_line(count, k.code))
        << "TERM=" << term << " key " << k.keys << ": expected \"" << last_line(count, k.code) << "\", shown \""
        << shown << "\"";
    // Follow what was shown, so one lost or extra key does not fail the rest.
    int shown_count = 0;
    // If the fifth key is lost, the row still reads "LAST 4", count drops back to 4 and the next
    // key is expected as 5. A key that arrives as two shows "LAST 6", and the next is expected as
    // 7. A row in another form leaves count as it is.
    if (std::sscanf(shown.c_str(), "LAST %d", &shown_count) == 1) count = shown_count;
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysInTmux,
                         testing::Values("xterm", "xterm-256color", "screen", "tmux-256color", "linux"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so xterm-256color becomes xterm_256color.
                           std::string name = param_info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace lumo::test
