#include "verifier/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "verifier/file_crc.h"
#include "verifier/trailer.h"

namespace checkhdx {
namespace {

// Opened without waiting: a FIFO that nobody writes opens at once instead
// of holding the program for ever (it is then refused, as every file that
// is not a regular file).
class OpenFile {
 public:
  explicit OpenFile(const char* name) : fd_(::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

off_t seek_or_die(const char* name, int fd, off_t offset, int origin) {
  const off_t position = ::lseek(fd, offset, origin);
  if (position < 0) throw SeekFailed{name, errno};
  return position;
}

// Reads until count bytes have arrived, the file ends or reading fails;
// returns how many arrived, with errno 0 when the file ended first.
std::size_t read_full(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

enum class Kind { missing, folder, other, regular };

Kind kind_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return Kind::regular;
  // A folder opens on this system but holds no bytes to verify; it is not
  // a file, as on the systems where opening it fails.
  return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
}

// Looked at before it is opened: opening a device may do something to it.
Kind kind_by_name(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0 ? kind_of(info) : Kind::missing;
}

// And again once open, in case the name has meanwhile come to stand for
// something else.
Kind kind_of_open(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? kind_of(info) : Kind::missing;
}

}  // namespace

Verifier::Verifier(CrcPath path, bool debug_listing, std::FILE* out, std::FILE* err)
    : path_(path), debug_listing_(debug_listing), out_(out), err_(err) {}

void Verifier::report(const char* name, const char* verdict, int status) {
  std::fprintf(out_, "%-12s: %s\n", name, verdict);
  if (status != 0) verify_status_ = status;
}

void Verifier::report_read_error(const char* name, const char* verdict, const char* what, int error) {
  report(name, verdict, 3);
  std::fflush(out_);  // the reason follows its verdict when both go to one place
  std::fprintf(err_, "checkhdx: %s: %s: %s\n", name, what, error != 0 ? std::strerror(error) : "the file ended early");
}

void Verifier::check_file(const char* name) {
  // A FIFO, a device or a socket is never read: it could wait for ever or
  // never end, and it holds no distribution file.
  constexpr const char* kNotRegular = "file is NOT a regular file.";
  const Kind named = kind_by_name(name);
  if (named == Kind::other) return report(name, kNotRegular, 3);
  if (named == Kind::folder) return report(name, "file NOT FOUND.", 2);
  OpenFile file(name);
  if (file.fd() < 0) return report(name, "file NOT FOUND.", 2);
  const Kind opened = kind_of_open(file.fd());
  if (opened == Kind::other) return report(name, kNotRegular, 3);
  if (opened != Kind::regular) return report(name, "file NOT FOUND.", 2);

  const off_t length = seek_or_die(name, file.fd(), 0, SEEK_END);
  if (length < static_cast<off_t>(kTrailerSize)) return report(name, "file is TRUNCATED or MISSING.", 3);

  const off_t covered = length - static_cast<off_t>(kTrailerSize);
  seek_or_die(name, file.fd(), covered, SEEK_SET);
  Trailer trailer{};
  if (read_full(file.fd(), trailer.data(), trailer.size()) < trailer.size())
    return report_read_error(name, "ERROR reading file verification data.", "reading its last 14 bytes", errno);
  if (!trailer_valid(trailer)) return report(name, "MISSING or INVALID file verification data.", 3);

  ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);  // larger read-ahead from disk
  const std::optional<std::uint16_t> crc = file_crc(file.fd(), static_cast<std::uint64_t>(covered), path_);
  if (!crc) return report_read_error(name, "ERROR reading file contents.", "reading its contents", errno);

  if (debug_listing_) std::fprintf(out_, "%-14s %04X\n", name, *crc);
  if (*crc == stored_crc(trailer)) return report(name, "Verified.", 0);
  report(name, "file contents are INCORRECT.", 4);
}

}  // namespace checkhdx
