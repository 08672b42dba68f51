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
//
// Loading walks the files' fixed fields only and leaves the keys where they
// lie in the stored bytes: a start that asks after a few volumes reads no
// more of the others than their paths and identities. A file's keys are
// checked to ascend the first time a lookup needs them; keys out of order
// make that file unknown (read, and recorded again).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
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
  // its names has the name's key. Safe to call from several threads at once
  // while nothing is recorded or loaded.
  bool may_hold(std::string_view path, bool packed, const FileIdentity& identity, std::string_view name) const;
  // The keys of every name of the file in this state (any order, repeats allowed).
  void record(std::string_view path, bool packed, const FileIdentity& identity, std::vector<std::uint32_t> keys);
  // Whether the file in this state is recorded (with keys in order).
  bool knows(std::string_view path, bool packed, const FileIdentity& identity) const;

  bool empty() const { return files_.empty(); }
  // Something was recorded since the last load or bytes().
  bool changed() const { return changed_; }
  std::vector<std::uint8_t> bytes();
  // Takes the stored form (copied); false, and nothing known, when it is damaged.
  bool load(std::span<const std::uint8_t> stored);
  // The same, keeping the bytes given instead of a copy.
  bool load(std::unique_ptr<std::uint8_t[]> stored, std::size_t size);

 private:
  // One file as recorded. Loaded files view their path and keys in stored_;
  // files recorded in this run own them.
  struct File {
    std::string_view path;
    bool packed = false;
    FileIdentity identity;
    const std::uint8_t* stored_keys = nullptr;  // little-endian 32-bit keys in stored_, or null
    std::uint32_t key_count = 0;
    std::vector<std::uint32_t> own_keys;  // ascending, no repeats, when recorded in this run
    std::string own_path;
    // Of the stored keys; found by the first lookup that needs them, which
    // may run on any of the threads of one lookup over many volumes.
    enum Order : std::uint8_t { kUnchecked, kAscending, kBroken };
    struct OrderFlag {
      OrderFlag() = default;
      OrderFlag(const OrderFlag& o) : value(o.value.load(std::memory_order_relaxed)) {}
      OrderFlag& operator=(const OrderFlag& o) {
        value.store(o.value.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
      }
      mutable std::atomic<std::uint8_t> value{kUnchecked};
    };
    OrderFlag order;
  };
  // A file's path and kind, as the index names it.
  struct Name {
    std::string_view path;
    bool packed;
    bool operator==(const Name&) const = default;
  };
  struct NameHash {
    std::size_t operator()(const Name& n) const;
  };
  const File* find(std::string_view path, bool packed, const FileIdentity& identity) const;
  // Whether the file's keys can be searched: those recorded in this run
  // always, stored ones once they are seen to ascend.
  static bool keys_in_order(const File& file);
  static std::uint32_t key_at(const File& file, std::size_t i);
  bool walk(std::span<const std::uint8_t> stored);

  std::unique_ptr<std::uint8_t[]> stored_;
  std::deque<File> files_;  // stable: the index views their paths
  std::unordered_map<Name, std::size_t, NameHash> index_;
  bool changed_ = false;
};

}  // namespace lumo
