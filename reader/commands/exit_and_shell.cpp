// Leaving the reader: the exit prompt, and the shell escape that comes back
// to the screen exactly as it was left.
#include "platform/key_codes.h"
#include "reader/reader.h"

namespace lumo {

void Navigator::exit_prompt() {
  r_.screen.show_message("Press Y or Enter to exit program.");
  const KeyCode key = r_.video.get_key();
  if (key != key::Enter) r_.video.put_char(static_cast<std::uint8_t>(key & 0xFF));
  if (key == 'y' || key == 'Y' || key == key::Enter) r_.startup.shutdown(0);
  r_.screen.show_message("Exit cancelled.");
}

void Navigator::save_screen() { screen_copy_ = r_.pc.video(); }

void Navigator::restore_screen() {
  if (screen_copy_) {
    r_.pc.video() = *screen_copy_;
    screen_copy_.reset();
  }
  r_.video.set_border(static_cast<std::uint8_t>(r_.colours.colors().border));
}

void Navigator::dos_shell() {
  save_screen();
  // The platform gives the terminal back, clears it, writes the banner and
  // runs the user's shell; its exit status is not looked at.
  r_.pc.run_shell("Type EXIT to return to the HDX system.\n");
  restore_screen();
}

}  // namespace lumo
