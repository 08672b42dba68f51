/*
 * Runs an interactive shell as a child and blocks until it ends. A close-on-exec pipe tells a
 * failed exec apart from a shell that ran, while the parent's INT and QUIT dispositions are
 * swapped out before the fork and put back on the way out, even when the fork fails.
 */
#include "platform/terminal/child_shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace lumo {

namespace {

// The signals the child gets back in their default form, whatever this
// process does with them.
constexpr std::array<int, 12> kChildDefaults = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGSEGV,
                                                SIGABRT, SIGBUS,  SIGFPE,  SIGILL, SIGTSTP,  SIGPIPE};

std::string shell_path() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

}  // namespace

int run_child_shell() {
  const std::string shell = shell_path();
  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  std::array<int, 2> report{};
  if (::pipe2(report.data(), O_CLOEXEC) != 0) return -1;

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so without this reset the shell would inherit
    // the SIG_IGN set before the fork.
    for (int sig : kChildDefaults) std::signal(sig, SIG_DFL);
    // The blocked-signal mask survives exec as well, so it is emptied separately.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::array<char*, 2> argv = {const_cast<char*>(shell.c_str()), nullptr};
    ::execvp(shell.c_str(), argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int result = -1;
  if (pid > 0) {
    int exec_error = 0;
    ssize_t n;
    do {
      // Blocks until exec closes the child's write end (n is 0) or an errno arrives; the parent
      // must have closed its own write end, or end of file would never come.
      n = ::read(report[0], &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // With n above 0 the exec failed, so the child's exit code 127 is dropped and -1 stays; a
    // shell that itself exits with 127 still returns 127.
    if (n <= 0 && waited == pid) {
      if (WIFEXITED(status))
        result = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        result = 128 + WTERMSIG(status);
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

}  // namespace lumo
