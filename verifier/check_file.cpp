#include "verifier/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "verifier/file_crc.h"
#include "verifier/trailer.h"

namespace checkhdx {
namespace {

class OpenFile {
 public:
  explicit OpenFile(const char* name) : fd_(::open(name, O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

off_t seek_or_die(int fd, off_t offset, int origin) {
  const off_t position = ::lseek(fd, offset, origin);
  if (position < 0) throw SeekFailed{};
  return position;
}

// Reads until count bytes have arrived, the file ends or reading fails;
// returns how many arrived.
std::size_t read_full(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool is_directory(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Verifier::Verifier(CrcPath path, bool debug_listing, std::FILE* out)
    : path_(path), debug_listing_(debug_listing), out_(out) {}

void Verifier::report(const char* name, const char* verdict, int status) {
  std::fprintf(out_, "%-12s: %s\n", name, verdict);
  if (status != 0) verify_status_ = status;
}

void Verifier::check_file(const char* name) {
  OpenFile file(name);
  // A directory opens on this system but holds no bytes to verify; it is not
  // a file, as on the systems where opening it fails.
  if (file.fd() < 0 || is_directory(file.fd())) return report(name, "file NOT FOUND.", 2);

  const off_t length = seek_or_die(file.fd(), 0, SEEK_END);
  if (length < static_cast<off_t>(kTrailerSize)) return report(name, "file is TRUNCATED or MISSING.", 3);

  const off_t covered = length - static_cast<off_t>(kTrailerSize);
  seek_or_die(file.fd(), covered, SEEK_SET);
  Trailer trailer{};
  if (read_full(file.fd(), trailer.data(), trailer.size()) < trailer.size())
    return report(name, "ERROR reading file verification data.", 3);
  if (!trailer_valid(trailer)) return report(name, "MISSING or INVALID file verification data.", 3);

  ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);  // larger read-ahead from disk
  const std::optional<std::uint16_t> crc = file_crc(file.fd(), static_cast<std::uint64_t>(covered), path_);
  if (!crc) return report(name, "ERROR reading file contents.", 3);

  if (debug_listing_) std::fprintf(out_, "%-14s %04X\n", name, *crc);
  if (*crc == stored_crc(trailer)) return report(name, "Verified.", 0);
  report(name, "file contents are INCORRECT.", 4);
}

}  // namespace checkhdx
