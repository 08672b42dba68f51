/*
 * Reads a regular file into a string and refuses any other kind with a BuildError that says what
 * was found. The kind is checked by name before opening, then again on the open descriptor.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hdx/library.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

// What a file that is not a regular file is, for the message that refuses it.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Takes its reason from errno, so call it straight after the failed system call.
[[noreturn]] void fail_io(const fs::path& file, const std::string& action) {
  throw BuildError(file.string() + ": " + action + ": " + std::strerror(errno));
}

}  // namespace

std::string read_regular_file(const fs::path& file, const std::string& what) {
  struct stat st {};
  // Follows symlinks, so a link to a regular file is accepted.
  if (::stat(file.c_str(), &st) != 0) fail_io(file, "cannot read");
  if (!S_ISREG(st.st_mode))
    throw BuildError(file.string() + ": " + what + " must be a regular file; this is " + kind_of(st.st_mode));
  // O_NONBLOCK keeps this from waiting should the name have become a FIFO since the check.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) fail_io(file, "cannot open");
  std::string bytes;
  try {
    if (::fstat(fd, &st) != 0) fail_io(file, "cannot read");
    if (!S_ISREG(st.st_mode))
      throw BuildError(file.string() + ": " + what + " must be a regular file; this is " + kind_of(st.st_mode));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // A signal interrupted the read before any data came; try again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_io(file, "cannot read");
      if (n == 0) break;
      bytes.append(buf, std::size_t(n));
    }
  } catch (...) {
    ::close(fd);
    // The descriptor is a plain int, so it is closed by hand on this path too before the error
    // passes on.
    throw;
  }
  ::close(fd);
  return bytes;
}

}  // namespace hdx
