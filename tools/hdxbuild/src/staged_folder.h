// A new folder made whole or not at all. Its files are written into a fresh
// folder beside it, under a name of its own; only when every file is
// written and on the disk does that folder take the name asked for, in one
// rename that never replaces anything. A run stopped half-way leaves the
// staging folder, never a folder under the name asked for with files
// missing or cut short.
//
// One rename and one flush of the file system for the whole folder, where
// replacing file by file costs a temporary file, a flush and a rename for
// each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace hdx {

class StagedFolder {
 public:
  // `target` must not exist yet; its parent folders are made. BuildError
  // when the staging folder cannot be made.
  explicit StagedFolder(const std::filesystem::path& target);
  // Removes the staging folder and what is in it, unless committed.
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Writes a new file at `name`, a relative path whose folders are made as
  // needed. BuildError naming the file when it cannot be written whole.
  void write(const std::string& name, std::span<const uint8_t> bytes);

  // Writes every file (name, contents) as write() would, on all cores; the
  // error of the first file in the list that fails is the one thrown.
  void write_all(const std::vector<std::pair<std::string, std::string>>& files);

  // Puts the folder in place. BuildError when the target has appeared
  // meanwhile (it is left as it is) or the folder cannot be flushed or
  // renamed; the staging folder then goes with this object.
  void commit();

  const std::filesystem::path& staging() const { return staging_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool committed_ = false;
};

}  // namespace hdx
