// What StoredLibrary (stored_library.h) needs of a library's files: the
// configured volumes, their logical bytes, the users' copies and the plain
// files. The reader implements it over its own file layer (its file names,
// user twins, packed volumes), hdxbuild over a folder. Every method may be
// called from several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fulltext {

// One file's bytes, read a piece at a time: a plain volume or file as it
// stands, a packed volume's logical (unpacked) contents.
class StoredBytes {
 public:
  virtual ~StoredBytes() = default;
  virtual std::uint64_t size() const = 0;
  // Bytes [pos, pos + n), cut at the end; valid until the next read. Throws
  // (any std::exception) when the file is damaged or cannot be read.
  virtual std::span<const std::uint8_t> read(std::uint64_t pos, std::size_t n) = 0;
};

struct StoredVolume {
  std::uint16_t number = 0;
  std::string name{};          // as configured, for messages
  std::uint64_t file_size = 0;  // of the file read (the user twin, or the volume); 0 when neither is there
};

class LibraryStorage {
 public:
  virtual ~LibraryStorage() = default;
  // The configured volumes, one per number (the one the reader finds: the
  // one defined last), in the configuration's order.
  virtual std::vector<StoredVolume> volumes() const = 0;
  // A volume's contents (its user twin's when there is one); nullptr when
  // neither can be opened.
  virtual std::unique_ptr<StoredBytes> open_volume(std::uint16_t number) const = 0;
  // The user-document file; nullptr when there is none.
  virtual std::unique_ptr<StoredBytes> open_user_file() const = 0;
  // Where the users' copy of the library document `name` lies in the
  // user-document file (the first entry of that name not marked deleted).
  virtual std::optional<std::uint32_t> user_copy_of(const std::string& name) const = 0;
  // Whether a volume other than volume 0 holds a document of that name.
  virtual bool in_library(const std::string& name) const = 0;
  // The plain files that key bindings name ("@file" without the at sign).
  virtual std::vector<std::string> bound_plain_files() const = 0;
  // nullptr when the file is not there.
  virtual std::unique_ptr<StoredBytes> open_plain_file(const std::string& name) const = 0;
};

}  // namespace fulltext
