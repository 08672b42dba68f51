// The PC on a real terminal: video memory painted with the strings of the
// terminal's description (terminfo), keys decoded from the terminal's raw
// bytes into PC key codes.
//
// Creating a TerminalPc touches nothing; the terminal is taken over by
// start(), or by the first operation that needs it (painting, reading keys,
// the shell). It is given back by exit_process, by the destructor, around
// the shell escape, and by the signal handlers on a fatal signal or crash.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/pc.h"
#include "platform/terminal/key_decoder.h"

namespace lumo {

class Painter;
struct TerminalCaps;

class TerminalPc : public Pc {
 public:
  TerminalPc();
  ~TerminalPc() override;

  // Takes the terminal over; false (with the reason in error()) when the
  // standard input and output are not a usable terminal. Does nothing when
  // the terminal is already taken.
  bool start();
  const std::string& error() const { return error_; }
  // Whether a terminal bigger than 80x25 shows the screen in its middle (the
  // default) or at its top left; given before the terminal is taken.
  void set_centred(bool centred) { centred_ = centred; }

  KeyCode read_key() override;
  bool key_waiting() override;
  int read_waiting_byte() override;
  std::uint8_t printer_status() override;
  std::uint32_t hundredths_since_midnight() override;
  void write_stderr_direct(std::string_view text) override;
  void present() override;
  void bell() override;
  int run_shell(std::string_view banner) override;
  void suspend() override;
  std::unique_ptr<PrintDevice> open_printer(std::string_view name, SpoolMode mode) override;
  [[noreturn]] void exit_process(int status) override;

 private:
  void ensure_started();
  void give_back();
  void take_back();
  void follow_size();
  // After a continue that found the terminal taken (a stop from outside):
  // takes it again, as the shell may have changed its modes, and sends the
  // whole screen.
  void take_back_after_stop();
  // Waits up to `timeout_ms` (-1: no limit) for input or a resize and feeds
  // what came to the decoder.
  void wait_for_input(int timeout_ms);
  // Waits for what the decoder needs to answer: no limit when it holds
  // nothing, else until its pending ESC or sequence runs out.
  int decoder_timeout() const;
  // The next decoded key that is acted on; while the terminal is too small
  // to show the screen only Alt-X and the answer after it (the exit prompt
  // that the notice hides) are, every other key is dropped.
  std::optional<KeyCode> next_key();

  std::string error_;
  bool started_ = false;  // the terminal's description is read
  bool taken_ = false;    // the terminal is in full-screen mode now
  termios shell_modes_{};
  termios full_screen_modes_{};
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  std::unique_ptr<TerminalCaps> caps_;
  KeyDecoder decoder_;
  std::unique_ptr<Painter> painter_;
  std::optional<KeyCode> held_key_;  // taken from the decoder by key_waiting, not yet read
  bool answer_due_ = false;          // Alt-X came while the terminal was too small
  bool centred_ = true;
};

}  // namespace lumo
