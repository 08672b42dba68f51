// A library on disk, as the library search reads it (fulltext::StoredLibrary
// over this): the configuration's volumes (a volume number defined twice:
// the later one; a volume's user twin in place of its file), the
// user-document file and the plain files, found beside the configuration
// as named, in another letter case, or in their DOS 8.3 form; and the
// stamps of every file it looked for, for the index.
//
//   hdx::LibraryFolder folder("lib/lumo.cfg");
//   fulltext::StoredLibrary source(folder);
//   fulltext::scan_library(source, query);
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/index/file_stamp.h"
#include "fulltext/library_storage.h"

namespace hdx {

class LibraryFolder : public fulltext::LibraryStorage {
 public:
  // Throws BuildError when the configuration or the user-document file cannot be read.
  explicit LibraryFolder(const std::filesystem::path& config);

  std::vector<fulltext::StoredVolume> volumes() const override;
  std::unique_ptr<fulltext::StoredBytes> open_volume(std::uint16_t number) const override;
  std::unique_ptr<fulltext::StoredBytes> open_user_file() const override;
  std::optional<std::uint32_t> user_copy_of(const std::string& name) const override;
  bool in_library(const std::string& name) const override;
  std::vector<std::string> bound_plain_files() const override { return bound_plain_files_; }
  std::unique_ptr<fulltext::StoredBytes> open_plain_file(const std::string& name) const override;

  // The library's files as they were when the folder was opened, and the
  // plain files named (fulltext::StoredLibrary::plain_file_names) as they are now.
  std::vector<fulltext::FileStamp> stamps(const std::vector<std::string>& plain_files = {}) const;
  // A library file by its name now, found as this folder finds it.
  fulltext::FileStamp stamp_now(const std::string& name) const;
  // Configured volumes whose file (and user twin) is not there.
  std::vector<std::string> missing_volumes() const;
  // What could not be read when the folder was opened (a damaged user-document file).
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  struct VolumeEntry {
    std::uint16_t number = 0;
    std::string name;                           // as configured
    std::optional<std::filesystem::path> path;  // the twin or the file; none when neither is there
    bool packed = false;
  };

  std::optional<std::filesystem::path> find(const std::string& name) const;
  void stamp(const std::string& name);

  std::filesystem::path dir_;
  std::vector<VolumeEntry> volumes_;
  std::vector<std::string> bound_plain_files_;
  std::optional<std::filesystem::path> user_file_;
  std::map<std::string, std::uint32_t> user_copies_;  // lower-case name: offset in the user file
  std::vector<fulltext::FileStamp> stamps_;
  std::vector<std::string> warnings_;
};

}  // namespace hdx
