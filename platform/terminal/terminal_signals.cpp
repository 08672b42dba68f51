#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace lumo::terminal_signals {

namespace {

constexpr std::array<int, 9> kFatalSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGABRT, SIGBUS,  SIGFPE, SIGILL};

// Everything the handlers read is written before they are installed.
struct State {
  int tty_fd = -1;
  termios modes{};
  std::array<char, 512> restore{};
  std::size_t restore_length = 0;
  int wake_read = -1;
  int wake_write = -1;
  std::array<struct sigaction, kFatalSignals.size()> old_fatal{};
  struct sigaction old_winch {};
  bool installed = false;
};
State state;
volatile std::sig_atomic_t restoring = 0;
volatile std::sig_atomic_t resized = 0;

void give_back_now() {
  if (!restoring) return;
  restoring = 0;
  std::size_t done = 0;
  while (done < state.restore_length) {
    const ssize_t n = ::write(state.tty_fd, state.restore.data() + done, state.restore_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(state.tty_fd, TCSANOW, &state.modes);
}

// Installed with SA_RESETHAND: the default action is back in place when this
// runs, and the raised signal is delivered as soon as the handler returns.
void on_fatal(int sig) {
  const int saved_errno = errno;
  give_back_now();
  ::raise(sig);
  errno = saved_errno;
}

void on_winch(int) {
  const int saved_errno = errno;
  resized = 1;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(state.wake_write, &byte, 1);
  errno = saved_errno;
}

}  // namespace

bool install(int tty_fd, const termios& modes) {
  if (state.installed) uninstall();
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  state.wake_read = fds[0];
  state.wake_write = fds[1];
  state.tty_fd = tty_fd;
  state.modes = modes;
  state.restore_length = 0;

  struct sigaction fatal {};
  fatal.sa_handler = on_fatal;
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &fatal, &state.old_fatal[i]);

  struct sigaction winch {};
  winch.sa_handler = on_winch;
  winch.sa_flags = SA_RESTART;
  sigemptyset(&winch.sa_mask);
  ::sigaction(SIGWINCH, &winch, &state.old_winch);
  state.installed = true;
  return true;
}

void uninstall() {
  if (!state.installed) return;
  restoring = 0;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &state.old_fatal[i], nullptr);
  ::sigaction(SIGWINCH, &state.old_winch, nullptr);
  ::close(state.wake_read);
  ::close(state.wake_write);
  state.wake_read = state.wake_write = -1;
  state.installed = false;
}

void set_restore_bytes(std::string_view bytes) {
  restoring = 0;  // no handler reads the bytes while they change
  state.restore_length = std::min(bytes.size(), state.restore.size());
  std::memcpy(state.restore.data(), bytes.data(), state.restore_length);
}

void set_restoring(bool on) { restoring = on ? 1 : 0; }

int wake_fd() { return state.wake_read; }

bool take_resize() {
  std::array<char, 64> drain{};
  while (::read(state.wake_read, drain.data(), drain.size()) > 0) {
  }
  const bool was = resized != 0;
  resized = 0;
  return was;
}

}  // namespace lumo::terminal_signals
