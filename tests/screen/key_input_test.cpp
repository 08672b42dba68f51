/*
 * Types key codes into the simulated PC and checks what get_key hands back, including characters
 * composed from a backquote, a base and a mark. A table drives one parameterised test. The debug
 * switch is read once the queue has drained, so a case covers both the returned keys and the mode
 * left behind.
 */
#include <vector>

#include "platform/key_codes.h"
#include "tests/screen/screen_fixture.h"

namespace lumo::testing {
namespace {

constexpr KeyCode kBq = 0x60;

struct KeyCase {
  const char* name;
  std::vector<KeyCode> typed;
  std::vector<KeyCode> got;
  bool debug_after;
};

class GetKeyTable : public ScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GetKeyTable, ComposesAndSwitches) {
  const KeyCase& c = GetParam();
  t.pc.push_keys(c.typed);
  // One get_key call may consume several typed keys, so the loop runs until the queue is empty,
  // not once per key.
  std::vector<KeyCode> got;
  while (t.pc.keys_left() > 0) got.push_back(t.reader.keyboard.get_key());
  EXPECT_EQ(got, c.got);
  EXPECT_EQ(t.reader.keyboard.debug_mode(), c.debug_after);
}

// A failed composition drops the backquote: backquote, 'z', 'a' comes back as 'z', then 'a'.
// Ctrl-F8 yields no key and does not break a composition; three presses leave debug mode on.
const KeyCase kKeyCases[] = {
    {"EAcute", {kBq, 'e', '\''}, {0x82}, false},
    {"DoubleQuoteIsColon", {kBq, 'u', '"'}, {0x81}, false},
    {"UnknownMarkGivesTheMark", {kBq, 'e', 'x'}, {'x'}, false},
    {"NotABaseGivesTheKey", {kBq, 'z', 'a'}, {'z', 'a'}, false},
    {"EnterAfterBackquote", {kBq, key::Enter}, {key::Enter}, false},
    {"ExtendedKeyIsNoBase", {kBq, key::F9}, {key::F9}, false},
    {"TwoBackquotesGiveOne", {kBq, kBq}, {kBq}, false},
    {"BackquoteAsMark", {kBq, 'i', kBq}, {0x8D}, false},
    {"Half", {kBq, '1', '2'}, {0xAB}, false},
    {"InvertedQuestion", {kBq, '?', '?'}, {0xA8}, false},
    {"CapitalNTilde", {kBq, 'N', '~'}, {0xA5}, false},
    {"CapitalCCedilla", {kBq, 'C', ','}, {0x80}, false},
    {"BaseIsCaseSensitive", {kBq, 'c', ':'}, {':'}, false},
    {"PlainKeysPass", {'a', key::F1, key::AltX}, {'a', key::F1, key::AltX}, false},
    {"CtrlF8OnlySwitches", {key::CtrlF8, 'a'}, {'a'}, true},
    {"CtrlF8TwiceSwitchesBack", {key::CtrlF8, key::CtrlF8, 'a'}, {'a'}, false},
    {"CtrlF8InsideAComposition", {key::CtrlF8, kBq, key::CtrlF8, 'e', key::CtrlF8, '\''}, {0x82}, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, GetKeyTable, ::testing::ValuesIn(kKeyCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace lumo::testing
