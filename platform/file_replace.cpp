#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>
#include <string>
#include <utility>

#include "platform/held_signal.h"

namespace lumo {

namespace {

constexpr int kMostSymlinks = 40;  // as the kernel allows in one path

// The folder part of the path ("." for a bare name).
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all the bytes at offset; false with errno set on the first failure.
bool write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

// Writes the pieces one after another from offset, many to a call; false
// with errno set on the first failure.
bool write_pieces_at(int fd, std::span<const std::span<const std::uint8_t>> pieces, off_t offset) {
  constexpr std::size_t kBatch = 256;
  std::size_t next = 0;   // the first piece not wholly written
  std::size_t done = 0;   // bytes of it written already
  while (next < pieces.size()) {
    iovec batch[kBatch];
    int count = 0;
    for (std::size_t k = next; k < pieces.size() && count < int(kBatch); ++k) {
      const std::span<const std::uint8_t> rest = pieces[k].subspan(k == next ? done : 0);
      batch[count++] = {const_cast<std::uint8_t*>(rest.data()), rest.size()};
    }
    const ssize_t n = ::pwritev(fd, batch, count, offset);
    if (n < 0 && errno == EINTR) continue;
    std::size_t left = n > 0 ? static_cast<std::size_t>(n) : 0;
    offset += static_cast<off_t>(left);
    while (next < pieces.size() && done + left >= pieces[next].size()) {
      left -= pieces[next].size() - done;
      done = 0;
      ++next;
    }
    done += left;
    if (next == pieces.size()) return true;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
  }
  return true;
}

bool read_all(int fd, std::vector<std::uint8_t>& into, std::size_t size) {
  into.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, into.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  into.resize(done);
  return done == size;
}

// Follows the symlinks of path to the file they end at, which need not
// exist yet; its status when it does. False (errno set) when the chain
// cannot be followed.
bool follow_symlinks(const std::string& path, std::string& target, std::optional<struct stat>& status) {
  std::string current = path;
  for (int hop = 0; hop <= kMostSymlinks; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      target = current;
      status.reset();
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = current;
      status = st;
      return true;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= link.size()) {
      errno = ENAMETOOLONG;  // the link changed while it was read
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    current = link.front() == '/' ? link : folder_of(current) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// A new file beside the target; its name is unique to this process.
int create_beside(const std::string& target, std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = target + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void sync_folder(const std::string& path) {
  const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// The bytes fit under this process's file size limit.
bool within_size_limit(std::size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur;
}

}  // namespace

const char* describe_file_kind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)), target_(path_) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_path_(std::exchange(other.temp_path_, {})),
      in_place_fd_(std::exchange(other.in_place_fd_, -1)),
      new_bytes_(std::move(other.new_bytes_)),
      old_bytes_(std::move(other.old_bytes_)),
      old_bytes_known_(other.old_bytes_known_),
      error_(other.error_),
      kind_(other.kind_) {}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  if (in_place_fd_ >= 0) ::close(in_place_fd_);
  in_place_fd_ = -1;
}

ReplaceResult FileReplacement::fail(ReplaceResult result, int error) {
  abandon();
  error_ = error;
  return result;
}

ReplaceResult FileReplacement::stage(std::span<const std::uint8_t> bytes) {
  const std::span<const std::uint8_t> whole[] = {bytes};
  return stage_pieces(whole);
}

ReplaceResult FileReplacement::stage_pieces(Pieces pieces) {
  abandon();
  std::optional<struct stat> old_file;
  if (!follow_symlinks(path_, target_, old_file)) return fail(ReplaceResult::cannot_create, errno);
  if (old_file && !S_ISREG(old_file->st_mode)) {
    kind_ = describe_file_kind(old_file->st_mode);
    return fail(ReplaceResult::not_regular, 0);
  }
  // Another name of the same file must see the new bytes: a rename would
  // leave it with the old ones.
  if (old_file && old_file->st_nlink > 1) return stage_in_place(pieces);
  return stage_beside(pieces, old_file ? &*old_file : nullptr);
}

ReplaceResult FileReplacement::stage_beside(Pieces pieces, const struct stat* old_file) {
  const HeldSignal size_limit(SIGXFSZ);
  const int fd = create_beside(target_, temp_path_);
  if (fd < 0) {
    const int error = errno;
    temp_path_.clear();
    // A folder this process may not add to can still hold a file it may write.
    if (old_file && (error == EACCES || error == EPERM)) return stage_in_place(pieces);
    return fail(ReplaceResult::cannot_create, error);
  }
  if (old_file) {
    // The new file takes the old one's owner and group first (a change of
    // owner clears the set-user-ID bits), then its mode. An owner that this
    // process cannot give is kept by writing in place instead.
    struct stat made {};
    const bool same_owner =
        ::fstat(fd, &made) == 0 && made.st_uid == old_file->st_uid && made.st_gid == old_file->st_gid;
    if (!same_owner && ::fchown(fd, old_file->st_uid, old_file->st_gid) != 0) {
      ::close(fd);
      abandon();
      return stage_in_place(pieces);
    }
    ::fchmod(fd, old_file->st_mode & 07777);
  }
  const bool complete = write_pieces_at(fd, pieces, 0) && ::fsync(fd) == 0;
  const int write_error = errno;
  if (::close(fd) != 0 || !complete) return fail(ReplaceResult::short_write, complete ? errno : write_error);
  return ReplaceResult::written;
}

ReplaceResult FileReplacement::stage_in_place(Pieces pieces) {
  const HeldSignal size_limit(SIGXFSZ);
  new_bytes_.clear();
  for (const auto& piece : pieces) new_bytes_.insert(new_bytes_.end(), piece.begin(), piece.end());
  old_bytes_known_ = true;
  in_place_fd_ = ::open(target_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (in_place_fd_ < 0 && errno == EACCES) {
    old_bytes_known_ = false;  // a file this process may write but not read
    in_place_fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (in_place_fd_ < 0) return fail(ReplaceResult::cannot_create, errno);
  struct stat st {};
  if (::fstat(in_place_fd_, &st) != 0) return fail(ReplaceResult::cannot_create, errno);
  if (!S_ISREG(st.st_mode)) {  // it changed since it was looked at
    kind_ = describe_file_kind(st.st_mode);
    return fail(ReplaceResult::not_regular, 0);
  }
  if (old_bytes_known_ && !read_all(in_place_fd_, old_bytes_, static_cast<std::size_t>(st.st_size)))
    return fail(ReplaceResult::cannot_create, errno);
  // A full disk or a size limit refuses the bytes now, before one of them
  // is written. A file system that cannot reserve space is written without.
  if (!within_size_limit(new_bytes_.size())) return fail(ReplaceResult::short_write, EFBIG);
  if (!new_bytes_.empty() &&
      ::fallocate(in_place_fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(new_bytes_.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return fail(ReplaceResult::short_write, errno);
  return ReplaceResult::written;
}

ReplaceResult FileReplacement::commit_in_place() {
  const HeldSignal size_limit(SIGXFSZ);
  const int fd = in_place_fd_;
  const bool complete = write_all_at(fd, new_bytes_, 0) &&
                        ::ftruncate(fd, static_cast<off_t>(new_bytes_.size())) == 0 && ::fsync(fd) == 0;
  if (complete) {
    in_place_fd_ = -1;
    const bool closed = ::close(fd) == 0;
    return closed ? ReplaceResult::written : fail(ReplaceResult::short_write, errno);
  }
  const int error = errno;
  if (old_bytes_known_ && write_all_at(fd, old_bytes_, 0)) {
    [[maybe_unused]] const int truncated = ::ftruncate(fd, static_cast<off_t>(old_bytes_.size()));
    ::fsync(fd);
  }
  return fail(ReplaceResult::short_write, error);
}

ReplaceResult FileReplacement::commit() {
  if (in_place_fd_ >= 0) return commit_in_place();
  if (temp_path_.empty()) return fail(ReplaceResult::cannot_create, error_ != 0 ? error_ : EINVAL);
  // The target may have become something else since it was looked at: a
  // rename would put a file in the place of a device or a folder.
  struct stat now {};
  if (::stat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
    kind_ = describe_file_kind(now.st_mode);
    return fail(ReplaceResult::not_regular, 0);
  }
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return fail(ReplaceResult::cannot_create, errno);
  temp_path_.clear();
  sync_folder(target_);
  return ReplaceResult::written;
}

ReplaceResult replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  FileReplacement replacement(path);
  const ReplaceResult staged = replacement.stage(bytes);
  return staged == ReplaceResult::written ? replacement.commit() : staged;
}

}  // namespace lumo
