// Writing a file whole or not at all, without harming what the name stands for.
//
//   name ──symlink──> ... ──> target            the target is what gets written
//
//   target missing              a new file beside it takes its name (rename)
//   regular, one link, owner    a new file beside it, given the target's owner,
//     and group can be kept       group and mode, takes its place (rename)
//   regular, other hard links,  written in place: the space for the new bytes
//     or an owner we cannot be    is reserved first, the old bytes are put back
//                                 when a write fails, so every name and the
//                                 owner stay as they were
//   anything else (a folder, a  refused; nothing is opened for writing
//     device, a FIFO, a socket)
//
// In place keeps what a rename would break: another name of the same file
// still sees the new bytes, and a file of another user stays theirs. The
// reservation makes a full disk or a size limit fail before any byte
// changes; only an I/O error in the middle of the write leaves the new bytes
// partly written, and then the old bytes are written back.
//
// SIGXFSZ is held off while bytes are written, so a file size limit is a
// failed write that the caller reports, not the end of the process.
//
// This file needs nothing but the C library: the reader and hdxbuild both
// link it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumo {

enum class ReplaceResult {
  written,
  not_regular,    // the name stands for something that is not a regular file; nothing changed
  cannot_create,  // the new file could not be made or put in place; nothing changed
  short_write,    // the bytes did not all reach the disk; nothing changed
};

// One replacement in two steps, so that several files can be made ready
// first and put in place together: stage() writes the bytes where they
// wait (a new file beside the target, or, for a file written in place,
// only its reserved space), commit() puts them in place. A replacement that
// is not committed leaves the target as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // `written` when the bytes are ready to be committed. The bytes need not
  // live on after it (what commit writes in place is copied).
  ReplaceResult stage(std::span<const std::uint8_t> bytes);
  // The same for a file made of pieces, one after the other: a file
  // written beside its target is written from them as they stand, never
  // gathered into one buffer (one written in place is, to be committed).
  ReplaceResult stage_pieces(std::span<const std::span<const std::uint8_t>> pieces);
  ReplaceResult commit();

  // The file that is written: the name with every symlink followed.
  const std::string& target() const { return target_; }
  // The system's error number of the failure (0 for not_regular).
  int error() const { return error_; }
  // What the target is when it is not a regular file ("a folder", "a FIFO"...).
  const char* kind() const { return kind_; }

 private:
  ReplaceResult fail(ReplaceResult result, int error);
  using Pieces = std::span<const std::span<const std::uint8_t>>;
  ReplaceResult stage_beside(Pieces pieces, const struct stat* old_file);
  ReplaceResult stage_in_place(Pieces pieces);
  ReplaceResult commit_in_place();
  void abandon();

  std::string path_;
  std::string target_;
  std::string temp_path_;                // the new file beside the target, until it is renamed
  int in_place_fd_ = -1;                 // the target opened for writing in place
  std::vector<std::uint8_t> new_bytes_;  // for in place: what commit writes
  std::vector<std::uint8_t> old_bytes_;  // for in place: what a failed write puts back
  bool old_bytes_known_ = false;
  int error_ = 0;
  const char* kind_ = "";
};

// What a file of this mode is, for a message: "a folder", "a FIFO", ...
const char* describe_file_kind(mode_t mode);

// stage() and commit() of one file.
ReplaceResult replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace lumo
