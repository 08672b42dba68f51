// What the reader knows, from one run to the next, of the names in volume
// files that have not changed since it read them: for each file (its path,
// whether it is read unpacked, its identity) a key of every name its
// directory holds. A name whose key a file lacks is not in it, so a lookup
// over many volumes opens only those that may hold the name. A file whose
// identity differs from the one recorded is read as if nothing were known.
//
// Stored form (all numbers little-endian), read as outside input:
//
//   0   "LUMONAM2"
//   8   32-bit F: files        12  32-bit P: pairs       16  32-bit H: where the pairs begin
//   20  64-bit checksum of the head (from 28 to H)
//   28  F files: 16-bit path length, the path, 1 byte: read unpacked (1) or
//       plain (0), device, inode, size, modified s, ns, changed s, ns (64
//       bits each), 32-bit count of the file's pairs
//       then one 32-bit fence a block of 256 pairs: the key of its first pair
//       then one 64-bit checksum a block: of its pairs' bytes
//   H   P pairs: 32-bit key, 32-bit file number (0 .. F-1), ascending by
//       key, then file; the file ends with them
//
// A start reads the part before the pairs (the head) and, for each name it
// looks up, the one or two blocks of pairs its key's fences point at: a
// lookup over thousands of volumes reads their paths and identities and a
// few kilobytes of keys, however many names the volumes hold. A block that
// is damaged leaves every file read from the record unknown for that name.
#pragma once

#include <cstdint>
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

  // What the stored pairs say of one name: the files read from the record
  // whose recorded states hold its key, ascending; all of them, in effect,
  // when `known` is false.
  struct Holders {
    std::uint32_t key = 0;
    bool known = false;
    std::vector<std::uint32_t> files;
  };
  // Reads the pairs of the name's key from the record.
  Holders holders(std::string_view name);

  // False only when the file is recorded in exactly this state and none of
  // its names has the key. Safe to call from several threads at once while
  // nothing is recorded or loaded.
  bool may_hold(const Holders& holders, std::string_view path, bool packed, const FileIdentity& identity) const;
  bool may_hold(std::string_view path, bool packed, const FileIdentity& identity, std::string_view name) {
    return may_hold(holders(name), path, packed, identity);
  }
  // The keys of every name of the file in this state (any order, repeats allowed).
  void record(std::string_view path, bool packed, const FileIdentity& identity, std::vector<std::uint32_t> keys);
  // Whether the file in this state is recorded.
  bool knows(std::string_view path, bool packed, const FileIdentity& identity) const;

  bool empty() const { return files_.empty() && own_index_.empty(); }
  // Something was recorded since the last load or bytes().
  bool changed() const { return changed_; }
  // The stored form of everything known, which the filter reads from then
  // on. Files read from the record keep their pairs only when all of them
  // read back sound.
  std::vector<std::uint8_t> bytes();
  // Takes the record's file and reads its head; false, and nothing known,
  // when it is damaged. The file stays open for the pairs.
  bool load(InputFile file);

 private:
  // A file read from the record: views of its path and identity in head_.
  struct StoredFile {
    std::string_view path;
    const std::uint8_t* identity = nullptr;  // 7 little-endian 64-bit numbers
    std::uint32_t pairs = 0;                 // how many pairs the record gives it
    bool packed = false;
    bool superseded = false;  // recorded again in this run
  };
  // A file recorded in this run.
  struct File {
    std::string path;
    bool packed = false;
    FileIdentity identity;
    std::vector<std::uint32_t> keys;  // ascending, no repeats
    bool superseded = false;
  };
  struct Name {
    std::string_view path;
    bool packed;
    bool operator==(const Name&) const = default;
  };
  struct NameHash {
    std::size_t operator()(const Name& n) const;
  };
  struct Pair {
    std::uint32_t key;
    std::uint32_t file;
  };
  // The file as recorded in this run, whatever its state; null for none.
  const File* own(std::string_view path, bool packed) const;
  // The number of the file as read from the record, whatever its state; -1 for none.
  std::int64_t stored(std::string_view path, bool packed) const;
  static FileIdentity stored_identity(const StoredFile& file);
  // Pairs [first, first + count) of the record, checked to ascend and to
  // name files that exist; none when they cannot be read so.
  std::optional<std::vector<Pair>> read_pairs(std::uint64_t first, std::uint64_t count);
  // The header's counts, checked against the size of the whole.
  bool take_header(std::uint64_t size, std::span<const std::uint8_t> header);
  bool walk_head(std::span<const std::uint8_t> head);
  void forget();

  InputFile record_;
  std::vector<std::uint8_t> written_;  // the stored form last written, read instead of record_
  std::unique_ptr<std::uint8_t[]> head_;
  std::uint32_t stored_files_ = 0;
  std::uint64_t stored_pairs_ = 0;
  std::uint64_t pairs_at_ = 0;
  std::uint64_t head_sum_ = 0;
  std::vector<std::uint32_t> fences_;
  std::vector<std::uint64_t> block_sums_;
  std::vector<StoredFile> files_;  // read from the record, by their number there
  // Open-addressed (a power of two of slots, linear probing) by path and
  // kind: a file's number + 1, 0 for an empty slot.
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<File>> own_;  // stable: the index views their paths
  std::unordered_map<Name, File*, NameHash> own_index_;
  bool changed_ = false;
};

}  // namespace lumo
