#include "staged_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <set>
#include <system_error>

#include "hdx/library.h"
#include "parallel_for.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const fs::path& file, const std::string& what, int error) {
  throw BuildError(file.string() + ": " + what + ": " + std::strerror(error));
}

bool write_whole(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// An open folder, closed when it goes.
class FolderFd {
 public:
  explicit FolderFd(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Renames without replacing: a target that appeared meanwhile, even an
// empty folder, stays as it is.
bool rename_new(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the check and the rename are two steps.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

StagedFolder::StagedFolder(const fs::path& target) : target_(target.has_filename() ? target : target.parent_path()) {
  const fs::path parent = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw BuildError(parent.string() + ": cannot create folder: " + ec.message());
  for (int attempt = 0;; ++attempt) {
    staging_ = parent / (target_.filename().string() + "." + std::to_string(::getpid()) + "." +
                         std::to_string(attempt) + ".tmp");
    if (::mkdir(staging_.c_str(), 0777) == 0) return;
    if (errno != EEXIST || attempt == 99) fail(staging_, "cannot create folder", errno);
  }
}

StagedFolder::~StagedFolder() {
  if (committed_) return;
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

void StagedFolder::write(const std::string& name, std::span<const uint8_t> bytes) {
  const fs::path file = staging_ / name;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw BuildError(target_.string() + "/" + fs::path(name).parent_path().string() + ": cannot create folder: " +
                           ec.message());
  // A fresh folder of this process's own: a name already there is a name
  // given twice, which is refused rather than written over.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fail(target_ / name, "cannot write", errno);
  const bool complete = write_whole(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 || !complete) fail(target_ / name, "cannot write it whole", complete ? errno : error);
}

void StagedFolder::write_all(const std::vector<std::pair<std::string, std::string>>& files) {
  // The folders first, one at a time: two threads making the same folder
  // would race.
  std::set<fs::path> folders;
  for (const auto& file : files) folders.insert((staging_ / file.first).parent_path());
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw BuildError(folder.string() + ": cannot create folder: " + ec.message());
  }
  std::vector<std::exception_ptr> errors(files.size());
  parallel_for(files.size(), [&](std::size_t k) {
    try {
      write(files[k].first, std::span(reinterpret_cast<const uint8_t*>(files[k].second.data()), files[k].second.size()));
    } catch (...) {
      errors[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

void StagedFolder::commit() {
  // Every file on the disk before the folder takes its name: one flush of
  // the file system that holds them all.
  {
    const FolderFd dir(staging_);
    if (dir.get() < 0 || ::syncfs(dir.get()) != 0) fail(staging_, "cannot write it to the disk", errno);
  }
  if (!rename_new(staging_, target_)) {
    const int error = errno;
    if (error == EEXIST || error == ENOTEMPTY)
      throw BuildError(target_.string() + ": appeared while the files were written; left as it is");
    fail(target_, "cannot put the folder in place", error);
  }
  committed_ = true;
  const FolderFd parent(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
  if (parent.get() >= 0) ::fsync(parent.get());
}

}  // namespace hdx
