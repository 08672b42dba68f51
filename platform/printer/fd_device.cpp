#include "platform/printer/fd_device.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::unique_ptr<PrintDevice> open_file_target(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FdDevice>(fd, PrintTargetKind::file, std::nullopt);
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
