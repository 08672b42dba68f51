// What the reader knows, from one run to the next, of the names in volume
// files that have not changed since it read them: for each file (its path,
// whether it is read unpacked, its identity) a key of every name its
// directory holds. A name whose key a file lacks is not in it, so a lookup
// over many volumes opens only those that may hold the name. A file whose
// identity differs from the one recorded is read as if nothing were known.
//
// Stored form (all numbers little-endian), read as outside input:
//
//   "LUMONAM1"  then a 32-bit count of files, and for each:
//   16-bit path length, the path, 1 byte: read unpacked (1) or plain (0),
//   device, inode, size, modified s, ns, changed s, ns (64 bits each),
//   32-bit count of keys, the keys (32 bits each) in ascending order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace lumo {

class VolumeNameFilter {
 public:
  // The key of a name as lookups compare it: up to its NUL, the letters A-Z
  // in either case alike.
  static std::uint32_t name_key(std::string_view name);

  // False only when the file is recorded in exactly this state and none of
  // its names has the name's key.
  bool may_hold(const std::string& path, bool packed, const FileIdentity& identity, std::string_view name) const;
  // The keys of every name of the file in this state (any order, repeats allowed).
  void record(const std::string& path, bool packed, const FileIdentity& identity, std::vector<std::uint32_t> keys);
  // Whether the file in this state is recorded.
  bool knows(const std::string& path, bool packed, const FileIdentity& identity) const;

  bool empty() const { return files_.empty(); }
  // Something was recorded since the last load or bytes().
  bool changed() const { return changed_; }
  std::vector<std::uint8_t> bytes();
  // Takes the stored form; false, and nothing known, when it is damaged.
  bool load(std::span<const std::uint8_t> stored);

 private:
  struct File {
    std::string path;
    bool packed = false;
    FileIdentity identity;
    std::vector<std::uint32_t> keys;  // ascending, no repeats
  };
  static std::string index_key(const std::string& path, bool packed);
  const File* find(const std::string& path, bool packed, const FileIdentity& identity) const;

  std::unordered_map<std::string, File> files_;
  bool changed_ = false;
};

}  // namespace lumo
