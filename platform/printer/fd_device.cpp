#include "platform/printer/fd_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/file_replace.h"
#include "platform/printer/fd_writer.h"

namespace lumo {

namespace {

// A device (a serial line, a FIFO, a device node) opened without waiting
// and written as it takes the bytes.
class FdDevice final : public PrintDevice {
 public:
  FdDevice(int fd, PrintTargetKind kind, std::optional<termios> saved_modes)
      : fd_(fd), kind_(kind), saved_modes_(saved_modes) {}
  ~FdDevice() override { close(); }

  bool write(std::span<const std::uint8_t> bytes) override {
    return fd_ >= 0 && writes_.write(fd_, bytes, wait_, failure_);
  }

  bool close() override {
    if (fd_ < 0) return closed_ok_;
    bool drained = true;
    if (saved_modes_) {
      // The modes come back only once the bytes have gone out with the
      // job's modes; what a line that stopped taking them still holds is
      // thrown away, so that neither this nor the close waits for it.
      drained = !writes_.given_up() && drain() == WriteEnd::written;
      if (!drained) ::tcflush(fd_, TCOFLUSH);
      ::tcsetattr(fd_, TCSANOW, &*saved_modes_);
    }
    // A file system may report a failed write only when the file is closed.
    closed_ok_ = (::close(fd_) == 0 || errno == EINTR) && drained && !writes_.given_up();
    fd_ = -1;
    return closed_ok_;
  }

  PrintTargetKind kind() const override { return kind_; }

 private:
  WriteEnd drain() {
    const WriteEnd end = wait_until(
        [this] {
          int queued = 0;
          return ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0;
        },
        wait_);
    if (end != WriteEnd::written) failure_ = failure_of(end, writes_.took_bytes());
    return end;
  }

  int fd_;
  PrintTargetKind kind_;
  std::optional<termios> saved_modes_;
  JobWrites writes_;
  bool closed_ok_ = false;
};

// A print file is written whole or not at all, as every file the reader
// writes (platform/file_replace.h): the job is kept until it ends, then
// replaces the file, through a symlink, keeping the file's owner, mode and
// other hard links. A job that fails leaves the old file as it was.
class FileDevice final : public PrintDevice {
 public:
  explicit FileDevice(std::string path) : path_(std::move(path)) {}
  ~FileDevice() override { close(); }

  bool write(std::span<const std::uint8_t> bytes) override {
    job_.insert(job_.end(), bytes.begin(), bytes.end());
    return true;
  }

  bool close() override {
    if (done_) return ok_;
    done_ = true;
    ok_ = replace_file(path_, job_) == ReplaceResult::written;
    if (!ok_) failure_ = DeviceFailure::error;
    return ok_;
  }

  PrintTargetKind kind() const override { return PrintTargetKind::file; }

 private:
  std::string path_;
  std::vector<std::uint8_t> job_;
  bool done_ = false;
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<PrintDevice> open_file_target(const std::string& path) {
  // A name that is there but no regular file (a device, a FIFO, a folder)
  // is written, or refused, as it is. A FIFO that nobody reads does not
  // open: nobody would take the job.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    return std::make_unique<FdDevice>(fd, PrintTargetKind::file, std::nullopt);
  }
  // The file must be one that can be written: found out now, so that a job
  // that cannot be written is never started.
  FileReplacement probe(path);
  if (probe.stage({}) != ReplaceResult::written) return nullptr;
  return std::make_unique<FileDevice>(path);
}

std::unique_ptr<PrintDevice> open_serial_target(const std::string& path) {
  // Without waiting for the line's carrier.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::optional<termios> saved;
  termios modes{};
  if (tcgetattr(fd, &modes) == 0) {
    saved = modes;
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(fd, TCSANOW, &modes) != 0) saved.reset();
  }
  return std::make_unique<FdDevice>(fd, PrintTargetKind::serial, saved);
}

}  // namespace lumo
