#include "platform/printer/fd_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/printer/fd_writer.h"

namespace lumo {

namespace {

class FdDevice final : public PrintDevice {
 public:
  FdDevice(int fd, PrintTargetKind kind, std::optional<termios> saved_modes)
      : fd_(fd), kind_(kind), saved_modes_(saved_modes) {}
  ~FdDevice() override { close(); }

  bool write(std::span<const std::uint8_t> bytes) override { return fd_ >= 0 && write_all(fd_, bytes); }

  bool close() override {
    if (fd_ < 0) return closed_ok_;
    if (saved_modes_) tcsetattr(fd_, TCSADRAIN, &*saved_modes_);
    // A file system may report a failed write only when the file is closed.
    closed_ok_ = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return closed_ok_;
  }

  PrintTargetKind kind() const override { return kind_; }

 private:
  int fd_;
  PrintTargetKind kind_;
  std::optional<termios> saved_modes_;
  bool closed_ok_ = false;
};

// A print file is written whole or not at all: the job goes to a new file
// beside it, which takes the file's place only when every byte was written
// and the file closed; otherwise it is removed and the old file stays.
class FileDevice final : public PrintDevice {
 public:
  FileDevice(int fd, std::string temp_path, std::string path)
      : file_(fd, PrintTargetKind::file, std::nullopt), temp_path_(std::move(temp_path)), path_(std::move(path)) {}
  ~FileDevice() override { close(); }

  bool write(std::span<const std::uint8_t> bytes) override {
    if (!file_.write(bytes)) failed_ = true;
    return !failed_;
  }

  bool close() override {
    if (done_) return ok_;
    done_ = true;
    ok_ = file_.close() && !failed_ && ::rename(temp_path_.c_str(), path_.c_str()) == 0;
    if (!ok_) ::unlink(temp_path_.c_str());
    return ok_;
  }

  PrintTargetKind kind() const override { return PrintTargetKind::file; }

 private:
  FdDevice file_;
  std::string temp_path_;
  std::string path_;
  bool failed_ = false;
  bool done_ = false;
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<PrintDevice> open_file_target(const std::string& path) {
  // A name that is there but no regular file (a device, a pipe, a folder) is
  // written, or refused, as it is.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<FdDevice>(fd, PrintTargetKind::file, std::nullopt);
  }
  std::string temp = path + ".lumo-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The permissions a newly created file gets (mkostemp makes it 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return std::make_unique<FileDevice>(fd, std::move(temp), path);
}

std::unique_ptr<PrintDevice> open_serial_target(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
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
