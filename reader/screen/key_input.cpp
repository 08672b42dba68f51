// get_key: the hidden debug switch and the accent composition over the BIOS keys.
#include "platform/key_codes.h"
#include "reader/reader.h"
#include "reader/screen/accent_composition.h"
#include "reader/screen/video.h"

namespace lumo {

KeyCode Video::read_key_switching_debug() {
  KeyCode key = read_bios_key();
  while (key == key::CtrlF8) {  // flips debug_mode, never passed on
    debug_mode_ = !debug_mode_;
    key = read_bios_key();
  }
  return key;
}

KeyCode Video::get_key() {
  const KeyCode first = read_key_switching_debug();
  if (first != kAccentLead) return first;
  const KeyCode base = read_key_switching_debug();
  if (!is_accent_base(base)) return base;  // the backquote is dropped
  KeyCode mark = read_key_switching_debug();
  if (mark == kDoubleQuote) mark = ':';
  if (const auto composed = compose_accent(base, mark)) return *composed;
  return mark;
}

}  // namespace lumo
