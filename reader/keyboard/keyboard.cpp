/*
 * Turns raw platform keys into the keys the reader acts on: Ctrl-F8 is taken out first, then
 * compose_from handles a backquote, so the switch also works in the middle of a composition.
 */
#include "reader/keyboard/keyboard.h"

#include "platform/key_codes.h"
#include "reader/keyboard/accent_composition.h"

namespace lumo {

KeyCode Keyboard::read_key_switching_debug() {
  KeyCode key = read_bios_key();
  while (key == key::CtrlF8) {  // flips debug_mode, never passed on
    debug_mode_ = !debug_mode_;
    key = read_bios_key();
  }
  return key;
}

KeyCode Keyboard::get_key() { return compose_from(read_key_switching_debug()); }

Input Keyboard::get_input() {
  for (;;) {
    const Input input = pc_.read_input();
    const KeyCode* key = std::get_if<KeyCode>(&input);
    if (key == nullptr) return input;
    if (*key != key::CtrlF8) return compose_from(*key);
    debug_mode_ = !debug_mode_;  // as in read_key_switching_debug
  }
}

KeyCode Keyboard::compose_from(KeyCode first) {
  if (first != kAccentLead) return first;
  const KeyCode base = read_key_switching_debug();
  if (!is_accent_base(base)) return base;  // the backquote is dropped
  KeyCode mark = read_key_switching_debug();
  // Backquote, e, double quote is thus looked up as e with a colon and gives 0x89.
  if (mark == kDoubleQuote) mark = ':';
  if (const auto composed = compose_accent(base, mark)) return *composed;
  // No entry matches: the backquote and the base are lost and the mark alone is returned.
  return mark;
}

void Keyboard::drop_type_ahead() {
  while (pc_.key_waiting()) pc_.read_waiting_byte();
}

}  // namespace lumo
