// Keys typed into a real terminal (tmux) under each TERM arrive at a
// TerminalPc as their PC key codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tmux_session.h"

namespace lumo::test {
namespace {

struct KeyCase {
  const char* keys;  // tmux key names, or literal text when `literal`
  unsigned code;
  bool literal = false;
};

const KeyCase kKeys[] = {
    {"F1", 0x13B},
    {"F2", 0x13C},
    {"F3", 0x13D},
    {"F4", 0x13E},
    {"F5", 0x13F},
    {"F6", 0x140},
    {"F7", 0x141},
    {"F8", 0x142},
    {"F9", 0x143},
    {"F10", 0x144},
    {"S-F1", 0x154},
    {"S-F5", 0x158},
    {"S-F7", 0x15A},
    {"S-F10", 0x15D},
    {"C-F1", 0x15E},
    {"C-F8", 0x165},
    {"C-F10", 0x167},
    {"M-F1", 0x168},
    {"M-F8", 0x16F},
    {"M-F9", 0x170},
    {"M-F10", 0x171},
    {"Escape F8", 0x16F},  // Esc typed before an F-key is Alt + that F-key
    {"M-x", 0x12D},
    {"M-v", 0x12F},
    {"M-X", 0x12D},
    {"M-q", 0x110},
    {"M-a", 0x11E},
    {"M-z", 0x12C},
    {"M-1", 0x178},
    {"M-0", 0x181},
    {"Up", 0x148},
    {"Down", 0x150},
    {"Left", 0x14B},
    {"Right", 0x14D},
    {"Home", 0x147},
    {"End", 0x14F},
    {"PPage", 0x149},
    {"NPage", 0x151},
    {"IC", 0x152},
    {"DC", 0x153},
    {"Enter", 0x00D},
    {"Escape", 0x01B},
    {"Tab", 0x009},
    {"BTab", 0x10F},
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
  ASSERT_TRUE(tmux.wait_for_text("READY")) << "the key printer did not start under TERM=" << term;
  int count = 0;
  for (const KeyCase& k : kKeys) {
    if (k.literal)
      tmux.send_text(k.keys);
    else
      tmux.send_keys(k.keys);
    ++count;
    const std::string prefix = "LAST " + std::to_string(count) + " ";
    const bool arrived = tmux.wait_for(
        [&](const std::vector<std::string>& rows) { return !rows.empty() && rows[0].rfind(prefix, 0) == 0; });
    const auto rows = tmux.lines();
    const std::string shown = rows.empty() ? "" : rows[0];
    EXPECT_TRUE(arrived && shown == last_line(count, k.code))
        << "TERM=" << term << " key " << k.keys << ": expected \"" << last_line(count, k.code) << "\", shown \""
        << shown << "\"";
    // Follow what was shown, so one lost or extra key does not fail the rest.
    int shown_count = 0;
    if (std::sscanf(shown.c_str(), "LAST %d", &shown_count) == 1) count = shown_count;
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysInTmux,
                         testing::Values("xterm", "xterm-256color", "screen", "tmux-256color", "linux"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace lumo::test
