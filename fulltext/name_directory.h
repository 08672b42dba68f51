// The name directory of a volume, read through its logical bytes
// (library_storage.h) by the search, the reader's storage and hdxbuild's
// library folder alike: each of its slots begins a chain of document
// entries (the slot of a name is its hash modulo the slots).
//
//   offset 12          the directory's length L (big-endian): (L - 2) / 4 slots
//   offset 18 + 4 s    slot s: the offset of its first entry (little-endian; 0 for none)
//   entry at 530 + p   status letter at +5 ('d': deleted), record length R at +10
//                      (the name's bytes are R - 36, from +50 to a NUL),
//                      the next entry's offset at +16 (big-endian)
//
// Every offset and length is checked against the bytes there: a chain that
// leaves the file or comes back to an entry ends there, a name longer than
// the reader's buffer is no name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fulltext/library_storage.h"

namespace fulltext {

inline constexpr std::uint64_t kDocAreaBase = 530;     // volume position of document offset 0
inline constexpr std::uint32_t kEntryHeaderSize = 50;  // an entry's bytes before its name

// The slots of the directory; throws std::runtime_error when it is damaged.
std::size_t directory_slots(StoredBytes& volume);
// The offset of slot s's first entry; 0 when it has none or it lies outside the document area.
std::uint32_t chain_head(StoredBytes& volume, std::size_t slot);
// The offset of the entry after the one at `entry`, as stored (check it with usable_entry).
std::uint32_t next_entry(StoredBytes& volume, std::uint32_t entry);
// Whether an entry can stand at `offset` of a document area of `area` bytes.
inline bool usable_entry(std::uint32_t offset, std::uint64_t area) {
  return offset != 0 && offset < area && area - offset >= kEntryHeaderSize;
}

struct DirectoryEntry {
  std::uint32_t offset = 0;
  char status = 0;
  std::string name{};
};

// Calls visit(entry) along the chain of slot s until it returns true.
void walk_chain(StoredBytes& volume, std::size_t slot, const std::function<bool(const DirectoryEntry&)>& visit);

}  // namespace fulltext
