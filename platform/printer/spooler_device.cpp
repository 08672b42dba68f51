#include "platform/printer/spooler_device.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/executable_path.h"
#include "platform/printer/fd_writer.h"

namespace lumo {

namespace {

constexpr const char* kSpooler = "lp";

// When a write was stopped or found the spooler not reading, the spooler
// is ended instead of being waited for, so that it does not print the part
// of the job it has.
class SpoolerDevice final : public PrintDevice {
 public:
  SpoolerDevice(pid_t child, int pipe_fd) : child_(child), pipe_fd_(pipe_fd) {}
  ~SpoolerDevice() override { close(); }

  bool write(std::span<const std::uint8_t> bytes) override {
    return pipe_fd_ >= 0 && writes_.write(pipe_fd_, bytes, wait_, failure_);
  }

  // The job is complete once the spooler has read all of it and accepted
  // it: its exit status says so. It is waited for as long as the device
  // wait allows.
  bool close() override {
    if (child_ < 0) return closed_ok_;
    bool ok = ::close(pipe_fd_) == 0;
    pipe_fd_ = -1;
    int status = 0;
    const auto exited = [&] { return reap(status); };
    bool end_it = writes_.given_up();
    if (!end_it) {
      const WriteEnd end = wait_until(exited, wait_);
      if (end != WriteEnd::written) failure_ = failure_of(end, writes_.took_bytes());
      end_it = end != WriteEnd::written;
    }
    if (end_it) {
      end_child(status);
      ok = false;
    }
    child_ = -1;
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    closed_ok_ = ok;
    return ok;
  }

  PrintTargetKind kind() const override { return PrintTargetKind::spooler; }

 private:
  bool reap(int& status) {
    pid_t got = 0;
    do {
      got = waitpid(child_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got < 0) status = -1;  // not ours to wait for any more: no exit status to trust
    return got != 0;
  }

  // Asks the spooler to end, and makes it end if it does not soon.
  void end_child(int& status) {
    ::kill(child_, SIGTERM);
    const DeviceWait grace{.stop = {}, .limit = kGrace};
    if (wait_until([&] { return reap(status); }, grace) != WriteEnd::written) {
      ::kill(child_, SIGKILL);
      while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

  static constexpr std::chrono::milliseconds kGrace{2000};

  pid_t child_;
  int pipe_fd_;
  JobWrites writes_;
  bool closed_ok_ = false;
};

// In the child: the job pipe as standard input, the spooler's own messages
// ("request id is ...") kept off the reader's screen. Only async-signal-safe
// calls between fork and exec.
[[noreturn]] void run_spooler(int job_read_fd, int report_fd, SpoolMode mode) {
  dup2(job_read_fd, STDIN_FILENO);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  // Nothing else of the reader's (document files, the terminal) goes to the
  // spooler; the report pipe is close-on-exec already and stays usable here.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  const char* job_option = mode == SpoolMode::raw ? "raw" : "document-format=text/plain";
  std::array<char*, 4> argv{const_cast<char*>(kSpooler), const_cast<char*>("-o"), const_cast<char*>(job_option),
                            nullptr};
  execvp(kSpooler, argv.data());
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(report_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

std::unique_ptr<PrintDevice> open_spooler(SpoolMode mode) {
  std::array<int, 2> job{-1, -1};
  std::array<int, 2> report{-1, -1};  // carries the errno of a failed exec; closed by a good one
  if (pipe2(job.data(), O_CLOEXEC) != 0) return nullptr;
  if (pipe2(report.data(), O_CLOEXEC) != 0) {
    ::close(job[0]);
    ::close(job[1]);
    return nullptr;
  }
  const pid_t child = fork();
  if (child == 0) run_spooler(job[0], report[1], mode);
  ::close(job[0]);
  ::close(report[1]);
  if (child < 0) {
    ::close(job[1]);
    ::close(report[0]);
    return nullptr;
  }
  int exec_error = 0;
  ssize_t n = 0;
  do {
    n = ::read(report[0], &exec_error, sizeof exec_error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n != 0) {  // the spooler did not start
    ::close(job[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  // Written without waiting: a spooler that stops reading holds up only
  // as long as the device wait allows.
  ::fcntl(job[1], F_SETFL, ::fcntl(job[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<SpoolerDevice>(child, job[1]);
}

bool print_spooler_reachable() {
  const char* path = std::getenv("PATH");
  return path != nullptr && executable_on_path(kSpooler, path);
}

}  // namespace lumo
