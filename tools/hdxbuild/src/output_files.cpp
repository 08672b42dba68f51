/*
 * Reads files whole and replaces them in two steps, staging and commit, with BuildError as the one
 * way failures are reported. Reading checks the kind of file before and after opening it. Writing
 * several files stages every one first, through a callback that makes each file's bytes in turn,
 * and commits them in a second loop.
 */
#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "hdx/library.h"
#include "platform/file_replace.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail_on(const fs::path& file, const std::string& what, int error) {
  throw BuildError(file.string() + ": " + what + ": " + std::strerror(error));
}

[[noreturn]] void not_regular(const fs::path& file, const char* kind) {
  throw BuildError(file.string() + ": " + kind + ", not a regular file; left as it is");
}

// The message of a replacement that failed: the name given, and the file
// it stands for when a symlink led elsewhere.
[[noreturn]] void replace_failed(const fs::path& file, const lumo::FileReplacement& r, lumo::ReplaceResult result) {
  const fs::path named = r.target() == file.string() ? file : fs::path(file.string() + " -> " + r.target());
  switch (result) {
    case lumo::ReplaceResult::not_regular:
      // Needs no break: not_regular always throws.
      not_regular(named, r.kind());
    case lumo::ReplaceResult::short_write:
      fail_on(named, "cannot write it whole", r.error());
    case lumo::ReplaceResult::cannot_create:
    case lumo::ReplaceResult::written:
      break;
  }
  fail_on(named, "cannot write", r.error());
}

class ReadFd {
 public:
  // The name may have come to stand for something else since it was looked at. O_NONBLOCK keeps
  // the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from becoming the controlling
  // one.
  explicit ReadFd(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
  ~ReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  ReadFd(const ReadFd&) = delete;
  ReadFd& operator=(const ReadFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<uint8_t> read_file(const fs::path& file) {
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device may do something to it.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) fail_on(file, "cannot open", errno);
  if (!S_ISREG(st.st_mode)) not_regular(file, lumo::describe_file_kind(st.st_mode));
  const ReadFd fd(file);
  if (fd.get() < 0) fail_on(file, "cannot open", errno);
  // Asks the open descriptor, not the name, so the kind and size are those of the file that is
  // really read.
  if (::fstat(fd.get(), &st) != 0) fail_on(file, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) not_regular(file, lumo::describe_file_kind(st.st_mode));
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
    // would pass for the end of the file. A 5000-byte file is read in full, the buffer grows to
    // 9096, the next read gives 0, and the result is cut back to 5000.
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);  // a file that grows as it is read
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_on(file, "cannot read", errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void replace_file(const fs::path& file, std::span<const uint8_t> bytes) {
  lumo::FileReplacement replacement(file.string());
  lumo::ReplaceResult result = replacement.stage(bytes);
  // Commit runs only after a complete stage; either step's result reaches the same error path.
  if (result == lumo::ReplaceResult::written) result = replacement.commit();
  if (result != lumo::ReplaceResult::written) replace_failed(file, replacement, result);
}

void write_files_atomically(const fs::path& dir,
                            const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.first);
  write_files_atomically(dir, names, [&](std::size_t k, const Stage& stage) { stage(files[k].second); });
}

void write_files_atomically(const fs::path& dir, const std::vector<std::string>& files,
                            const std::function<void(std::size_t, const Stage&)>& make) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw BuildError(dir.string() + ": cannot create folder: " + ec.message());
  std::vector<lumo::FileReplacement> staged;  // an uncommitted one removes its temporary file
  // Room for all up front, so that adding an entry never moves the replacements already staged.
  staged.reserve(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    const fs::path file = dir / files[k];
    // A name in the list may itself hold subfolders, so each file's own parent is created too.
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw BuildError(file.parent_path().string() + ": cannot create folder: " + ec.message());
    staged.emplace_back(file.string());
    // The callback works on staged.back(), the entry just added, so `make` must call it before
    // returning and not keep it for later.
    make(k, Stage([&](Pieces pieces) {
           const lumo::ReplaceResult result = staged.back().stage_pieces(pieces);
           if (result != lumo::ReplaceResult::written) replace_failed(file, staged.back(), result);
         }));
  }
  // Reached only when every `make` has returned; an exception before this point leaves with no
  // commit done.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const lumo::ReplaceResult result = staged[i].commit();
    if (result != lumo::ReplaceResult::written) replace_failed(dir / files[i], staged[i], result);
  }
}

}  // namespace hdx
