// The reader's key input: the BIOS keys of the platform, the hidden debug
// switch (Ctrl-F8) and the accent composition (a backquote, a letter, a mark).
#pragma once

#include "platform/pc.h"

namespace lumo {

class Keyboard {
 public:
  explicit Keyboard(Pc& pc) : pc_(pc) {}

  // The next key of the platform, as the BIOS gave it.
  KeyCode read_bios_key() { return pc_.read_key(); }
  // The key input of every command: Ctrl-F8 flips debug_mode, a backquote
  // composes an accented letter from the next two keys.
  KeyCode get_key();
  // The same for the command loop, which also takes the mouse: a mouse
  // report comes as it is; a key as get_key gives it.
  Input get_input();
  bool debug_mode() const { return debug_mode_; }

  // Drops the keys typed ahead: only the first key of a burst is acted on.
  void drop_type_ahead();

 private:
  KeyCode read_key_switching_debug();
  // The accent composition after its first key.
  KeyCode compose_from(KeyCode first);

  Pc& pc_;
  bool debug_mode_ = false;
};

}  // namespace lumo
