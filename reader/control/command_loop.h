// The command loop and the fixed key table.
//
// Each key goes to the first taker of: a key link of the current document,
// a configured key binding, the typed-label handler (letters and digits),
// and the key dispatch array built from the key table.
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_codes.h"
#include "platform/pc.h"

namespace lumo {

struct Reader;

// A command of the key table: no argument, no result.
using Command = void (*)(Reader&);

inline constexpr std::size_t kKeyCodes = key::LastExtended + 1;

// The two-character label of a key, by which documents name key links:
// the key code's high byte + 1, then its low byte, then a NUL.
std::array<char, 3> key_label(KeyCode key);

class CommandLoop {
 public:
  explicit CommandLoop(Reader& r) : r_(r) {}

  // Every code to invalid_key, then the key table's pairs in order.
  void build_key_dispatch();
  // Reads and runs keys until the process ends; never returns normally.
  void main_control();
  // Hands one key to its taker.
  void run_key(KeyCode key);
  // A key that a mouse report stands for: the message cleared, then the key
  // handed on as if it were typed.
  void press(KeyCode key);

  // Alt-V: "LUMO created <date> at <time>" on the message line.
  void show_build_banner();

  // --cursor-follows: while a key is awaited the cursor stands on the
  // selection instead of the message line.
  void set_cursor_follows(bool on) { cursor_follows_ = on; }

  Command command_for(KeyCode key) const { return key < kKeyCodes ? key_dispatch_[key] : nullptr; }

 private:
  Reader& r_;
  std::array<Command, kKeyCodes> key_dispatch_{};
  bool cursor_follows_ = false;
};

}  // namespace lumo
