// The library's files as the library search (fulltext/) reads them, found
// as the reader finds them: the configured volumes (for a number defined
// twice the one defined last; a volume's user twin in place of its file),
// the user-document file with the users' copies in it,
// and the plain files that key bindings name. Every method may run on
// several threads at once: each opens files of its own through the
// platform's file system, and nothing of the reader's one open document
// is touched.
//
//   SearchStorage storage(library.config(), pc.files());
//   fulltext::StoredLibrary source(storage);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/index/file_stamp.h"
#include "fulltext/library_storage.h"
#include "platform/files.h"
#include "reader/library/library_config.h"

namespace lumo {

class SearchStorage : public fulltext::LibraryStorage {
 public:
  SearchStorage(const LibraryConfig& config, const FileSystem& files);

  std::vector<fulltext::StoredVolume> volumes() const override;
  std::unique_ptr<fulltext::StoredBytes> open_volume(std::uint16_t number) const override;
  std::unique_ptr<fulltext::StoredBytes> open_user_file() const override;
  std::optional<std::uint32_t> user_copy_of(const std::string& name) const override;
  bool in_library(const std::string& name) const override;
  std::vector<std::string> bound_plain_files() const override { return bound_plain_files_; }
  std::unique_ptr<fulltext::StoredBytes> open_plain_file(const std::string& name) const override;

  // A library file by the name the index recorded, as it is now.
  fulltext::FileStamp stamp_now(const std::string& name) const;

 private:
  struct VolumeEntry {
    std::uint16_t number = 0;
    std::string name;  // as configured
    std::string file;  // the name opened: the user twin when it is there, else the volume's
    bool packed = false;
  };

  std::unique_ptr<fulltext::StoredBytes> open(const VolumeEntry& v) const;

  const FileSystem& files_;
  std::vector<VolumeEntry> volumes_;
  std::vector<std::string> bound_plain_files_;
  std::map<std::string, std::uint32_t> user_copies_;  // names in small letters: offset
};

}  // namespace lumo
