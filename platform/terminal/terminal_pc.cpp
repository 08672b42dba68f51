#include "platform/terminal/terminal_pc.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/key_codes.h"
#include "platform/printer/print_device.h"
#include "platform/terminal/child_shell.h"
#include "platform/terminal/color_mapping.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/system_services.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_signals.h"

namespace lumo {

namespace {

constexpr int kTty = STDOUT_FILENO;
constexpr int kKeyboard = STDIN_FILENO;
// xterm's metaSendsEscape: Alt+key comes as ESC key instead of an 8-bit byte.
constexpr std::string_view kMetaEscapeOn = "\033[?1036h";
constexpr std::string_view kMetaEscapeOff = "\033[?1036l";
constexpr std::uint8_t kPrinterReady = 0x90;
constexpr std::uint8_t kPrinterAbsent = 0x30;

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

TerminalPc::TerminalPc() = default;

TerminalPc::~TerminalPc() {
  give_back();
  terminal_signals::uninstall();
}

bool TerminalPc::start() {
  if (started_) {
    if (!taken_) take_back();
    return true;
  }
  if (!::isatty(kKeyboard) || !::isatty(kTty)) {
    error_ = "the standard input and output are not a terminal";
    return false;
  }
  if (::tcgetattr(kKeyboard, &shell_modes_) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder_ = KeyDecoder(utf8 ? KeyDecoder::Encoding::kUtf8 : KeyDecoder::Encoding::kLatin1);

  auto caps = load_terminal_caps(kTty, error_);
  if (!caps) return false;
  caps_ = std::make_unique<TerminalCaps>(std::move(*caps));
  if (!terminal_signals::install(kTty, shell_modes_)) {
    error_ = "no pipe for the resize signal";
    return false;
  }
  // Every key byte comes through untouched: no line editing, no echo, no
  // signal keys, no CR/LF translation, no flow control (Ctrl-S and Ctrl-Q
  // are keys), no stripping of the eighth bit.
  full_screen_modes_ = shell_modes_;
  full_screen_modes_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK);
  full_screen_modes_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO);
  full_screen_modes_.c_cc[VMIN] = 1;
  full_screen_modes_.c_cc[VTIME] = 0;

  const ColorDepth depth = caps_->has_colors() && !no_color_requested(std::getenv("NO_COLOR"))
                               ? color_depth_for(true, caps_->color_count)
                               : ColorDepth::kMonochrome;
  painter_ = std::make_unique<Painter>(*caps_, utf8, depth);
  painter_->set_centred(centred_);

  // What a fatal signal writes to leave full-screen mode.
  const std::string restore = std::string(kMetaEscapeOff) + caps_->line_drawing_off + caps_->plain +
                              caps_->cursor_shown + caps_->full_screen_off + "\r\n";
  terminal_signals::set_restore_bytes(restore);
  started_ = true;
  take_back();
  return true;
}

void TerminalPc::ensure_started() {
  if (taken_) return;
  if (!start()) {
    write_stderr_direct("lumo: cannot use the terminal: " + error_ + "\n");
    std::exit(1);
  }
}

// Leaves full-screen mode as a shell expects the terminal: line drawing and
// attributes off, the cursor shown on the bottom row, the saved screen back,
// the modes found at start.
void TerminalPc::give_back() {
  if (!taken_) return;
  terminal_signals::set_restoring(false);
  std::string bytes = caps_->line_drawing_off + caps_->plain + caps_->cursor_shown + caps_->move_to(rows_ - 1, 0) +
                      caps_->full_screen_off;
  bytes += kMetaEscapeOff;
  write_all(kTty, bytes);
  ::tcsetattr(kKeyboard, TCSADRAIN, &shell_modes_);
  taken_ = false;
}

void TerminalPc::take_back() {
  ::tcsetattr(kKeyboard, TCSADRAIN, &full_screen_modes_);
  write_all(kTty, caps_->full_screen_on + caps_->line_drawing_enable + std::string(kMetaEscapeOn));
  taken_ = true;
  terminal_signals::set_restoring(true);
  terminal_signals::take_resize();
  follow_size();
}

// Takes the terminal's present size; the next paint sends everything.
void TerminalPc::follow_size() {
  winsize size{};
  if (::ioctl(kTty, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    cols_ = size.ws_col;
  }
  painter_->set_size(rows_, cols_);
}

int TerminalPc::decoder_timeout() const {
  const auto deadline = decoder_.deadline();
  if (!deadline) return -1;
  const auto left = *deadline - monotonic_millis();
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

void TerminalPc::take_back_after_stop() {
  if (!terminal_signals::take_continued() || !taken_) return;
  // Not restoring while the modes are set: in the background, setting them
  // stops the process (TTOU) until fg, and nothing is written to the
  // terminal of the job in front.
  terminal_signals::set_restoring(false);
  take_back();
  present();
}

void TerminalPc::wait_for_input(int timeout_ms) {
  // Also before the wait: a paint may have emptied the wake pipe after a
  // continue.
  take_back_after_stop();
  std::array<pollfd, 2> fds = {pollfd{kKeyboard, POLLIN, 0}, pollfd{terminal_signals::wake_fd(), POLLIN, 0}};
  const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
  take_back_after_stop();
  if (terminal_signals::take_resize()) {
    follow_size();
    present();
  }
  if (ready <= 0 || fds[0].revents == 0) return;
  std::array<char, 256> bytes{};
  const ssize_t n = ::read(kKeyboard, bytes.data(), bytes.size());
  if (n > 0) {
    decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)), monotonic_millis());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal has gone away (hang-up): nobody is left to read keys.
    exit_process(1);
  }
}

std::optional<KeyCode> TerminalPc::next_key() {
  if (held_key_) return std::exchange(held_key_, std::nullopt);
  while (const auto key = decoder_.next(monotonic_millis())) {
    if (!painter_->too_small()) {
      answer_due_ = false;
      return key;
    }
    if (answer_due_ || *key == key::AltX) {
      answer_due_ = !answer_due_;
      return key;
    }
  }
  return std::nullopt;
}

KeyCode TerminalPc::read_key() {
  ensure_started();
  present();
  for (;;) {
    if (const auto key = next_key()) return *key;
    wait_for_input(decoder_timeout());
  }
}

bool TerminalPc::key_waiting() {
  ensure_started();
  wait_for_input(0);
  // On a terminal too small, keys that are dropped are not waiting either.
  if (painter_->too_small() && !held_key_) held_key_ = next_key();
  return held_key_ || decoder_.holds_bytes();
}

// DOS function 08h for a waiting key: its character, or 0 for a key without
// one (the whole key is taken), or -1 when none is waiting.
int TerminalPc::read_waiting_byte() {
  if (!key_waiting()) return -1;
  for (;;) {
    if (const auto key = next_key()) return *key < key::FirstExtended ? *key : 0;
    if (!decoder_.holds_bytes()) return -1;
    wait_for_input(decoder_timeout());
  }
}

std::unique_ptr<PrintDevice> TerminalPc::open_printer(std::string_view name, SpoolMode mode) {
  return open_print_device(name, mode);
}

std::uint8_t TerminalPc::printer_status() { return print_spooler_reachable() ? kPrinterReady : kPrinterAbsent; }

// Callers wait on the clock in busy loops; a short sleep keeps them from
// spinning a core.
std::uint32_t TerminalPc::hundredths_since_midnight() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return local_hundredths_since_midnight();
}

void TerminalPc::write_stderr_direct(std::string_view text) { write_all(STDERR_FILENO, text); }

void TerminalPc::present() {
  ensure_started();
  if (terminal_signals::take_resize()) follow_size();
  write_all(kTty, painter_->paint(video(), border(), cursor_row(), cursor_col()));
}

void TerminalPc::bell() {
  if (taken_) {
    write_all(kTty, caps_->beep.empty() ? "\a" : caps_->beep);
  } else {
    write_all(STDERR_FILENO, "\a");
  }
}

int TerminalPc::run_shell(std::string_view banner) {
  ensure_started();
  give_back();
  write_all(kTty, caps_->clear_all.empty() ? "\033[H\033[2J" : caps_->clear_all);
  write_all(STDOUT_FILENO, banner);
  const int status = run_child_shell();
  take_back();
  present();
  return status;
}

// Ctrl-Z arrives as a key (the terminal sends no signals in full-screen
// mode), so the stop is raised here, with the terminal given back first.
// SIGTSTP rather than SIGSTOP: the kernel discards it for a process that no
// job-control shell could continue, and honours a parent that ignores it.
void TerminalPc::suspend() {
  ensure_started();
  give_back();
  ::raise(SIGTSTP);  // returns once continued (fg)
  take_back();       // the whole screen is sent again on the next paint
  present();
}

void TerminalPc::exit_process(int status) {
  give_back();
  if (!exit_report().empty()) write_all(STDERR_FILENO, exit_report());
  std::exit(status);
}

}  // namespace lumo
