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

// Every signal whose default action ends the process (KILL and STOP cannot
// be caught), the real-time signals counted apart below.
constexpr std::array kFatalSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,
                                      SIGILL,  SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                      SIGXFSZ, SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT};
// The stops that a terminal or a job-control shell sends.
constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// Room for SIGRTMIN..SIGRTMAX, whose numbers are known only at run time.
constexpr std::size_t kMostSignals = kFatalSignals.size() + 64;
// The handler of a stack overflow runs on a stack of its own.
constexpr std::size_t kHandlerStackSize = 64 * 1024;

// Everything the handlers read is written before they are installed.
struct State {
  int tty_fd = -1;
  termios modes{};
  std::array<char, 512> restore{};
  std::size_t restore_length = 0;
  int wake_read = -1;
  int wake_write = -1;
  std::array<int, kMostSignals> fatal{};
  std::size_t fatal_count = 0;
  std::array<struct sigaction, kMostSignals> old_fatal{};
  std::array<char, kHandlerStackSize> handler_stack{};
  stack_t old_stack{};
  struct sigaction old_winch {};
  std::array<struct sigaction, kStopSignals.size()> old_stop{};
  struct sigaction old_cont {};
  bool installed = false;
};
State state;
volatile std::sig_atomic_t restoring = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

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

void wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(state.wake_write, &byte, 1);
}

void on_winch(int) {
  const int saved_errno = errno;
  resized = 1;
  wake();
  errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// Gives the terminal back, then stops with the default action: the signal
// is raised while the handler holds it blocked and stops the process once
// unblocked. Continued, the handler is put back and the main loop told.
void on_stop(int sig) {
  const int saved_errno = errno;
  const bool was_taken = restoring != 0;
  give_back_now();
  set_handler(sig, SIG_DFL);
  ::raise(sig);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until continued
  set_handler(sig, on_stop);
  if (was_taken) {
    continued = 1;
    wake();
  }
  errno = saved_errno;
}

// After a STOP the terminal may have been changed by the shell meanwhile.
// While it is given back (Ctrl-Z, the shell escape) a continue is not ours.
void on_cont(int) {
  const int saved_errno = errno;
  if (restoring) {
    continued = 1;
    wake();
  }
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

  state.fatal_count = 0;
  for (const int sig : kFatalSignals) state.fatal[state.fatal_count++] = sig;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && state.fatal_count < kMostSignals; ++sig)
    state.fatal[state.fatal_count++] = sig;

  stack_t stack{};
  stack.ss_sp = state.handler_stack.data();
  stack.ss_size = state.handler_stack.size();
  ::sigaltstack(&stack, &state.old_stack);

  struct sigaction fatal {};
  fatal.sa_handler = on_fatal;
  fatal.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&fatal.sa_mask);
  for (std::size_t i = 0; i < state.fatal_count; ++i) ::sigaction(state.fatal[i], &fatal, &state.old_fatal[i]);

  struct sigaction winch {};
  winch.sa_handler = on_winch;
  winch.sa_flags = SA_RESTART;
  sigemptyset(&winch.sa_mask);
  ::sigaction(SIGWINCH, &winch, &state.old_winch);

  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &state.old_stop[i]);
    if (state.old_stop[i].sa_handler != SIG_IGN) set_handler(kStopSignals[i], on_stop);
  }
  ::sigaction(SIGCONT, nullptr, &state.old_cont);
  set_handler(SIGCONT, on_cont);
  state.installed = true;
  return true;
}

void uninstall() {
  if (!state.installed) return;
  restoring = 0;
  for (std::size_t i = 0; i < state.fatal_count; ++i) ::sigaction(state.fatal[i], &state.old_fatal[i], nullptr);
  ::sigaction(SIGWINCH, &state.old_winch, nullptr);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &state.old_stop[i], nullptr);
  ::sigaction(SIGCONT, &state.old_cont, nullptr);
  ::sigaltstack(&state.old_stack, nullptr);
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

bool take_continued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

}  // namespace lumo::terminal_signals
