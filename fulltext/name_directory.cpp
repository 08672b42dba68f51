/*
 * Reads a volume's hash directory and follows its chains of entries, taking no stored number on
 * trust. directory_slots comes first: it establishes that the file reaches the document area and
 * how many slots may be asked for. chain_head and next_entry give single links, and walk_chain
 * combines the same checks into a full pass over one slot.
 */
#include "fulltext/name_directory.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace fulltext {

namespace {

constexpr std::uint64_t kLengthField = 12;
constexpr std::uint64_t kSlots = 18;
constexpr std::size_t kStatus = 5;
constexpr std::size_t kRecordLength = 10;
constexpr std::size_t kNext = 16;
constexpr std::uint32_t kNameOverhead = 36;  // a record's length less its name's bytes
constexpr std::uint32_t kNameLimit = 64;     // the reader's buffer for a stored name

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::uint32_t le32(std::span<const std::uint8_t> b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// n bytes at pos; a file shorter than that is damaged.
std::vector<std::uint8_t> bytes_at(StoredBytes& v, std::uint64_t pos, std::size_t n) {
  // The span from read lasts only until the next read, so the bytes are copied out.
  const auto b = v.read(pos, n);
  if (b.size() != n) throw std::runtime_error("damaged volume: cut short");
  return {b.begin(), b.end()};
}

}  // namespace

std::size_t directory_slots(StoredBytes& v) {
  // This check also keeps the subtraction of kDocAreaBase from the size, made by the functions
  // below, from wrapping.
  if (v.size() < kDocAreaBase) throw std::runtime_error("damaged volume: shorter than its name directory");
  const std::uint32_t length = be32(bytes_at(v, kLengthField, 4), 0);
  // A length below 6 leaves no room for one slot. The slots must end before the document area:
  // (530 - 18) / 4 allows 128, so a length of 514 passes and 518 is refused.
  if (length < 6 || (length - 2) / 4 > (kDocAreaBase - kSlots) / 4)
    throw std::runtime_error("damaged volume: bad name directory length");
  return (length - 2) / 4;
}

std::uint32_t chain_head(StoredBytes& v, std::size_t slot) {
  const std::uint32_t p = le32(bytes_at(v, kSlots + 4 * std::uint64_t{slot}, 4));
  return usable_entry(p, v.size() - kDocAreaBase) ? p : 0;
}

std::uint32_t next_entry(StoredBytes& v, std::uint32_t entry) {
  return be32(bytes_at(v, kDocAreaBase + entry + kNext, 4), 0);
}

void walk_chain(StoredBytes& v, std::size_t slot, const std::function<bool(const DirectoryEntry&)>& visit) {
  const std::uint64_t area = v.size() - kDocAreaBase;
  std::set<std::uint32_t> seen;
  // Remembering the offsets ends a looping chain: for A, B, A the second A fails to insert.
  for (std::uint32_t p = chain_head(v, slot); usable_entry(p, area) && seen.insert(p).second;) {
    const auto entry = bytes_at(v, kDocAreaBase + p, kEntryHeaderSize);
    const std::uint32_t l = be32(entry, kRecordLength);
    // The first test keeps the subtraction from wrapping, and the last keeps the name inside the
    // file. A record length of 44 means a name of 8 bytes. An entry that fails is skipped, but its
    // link is still followed.
    if (l > kNameOverhead && l - kNameOverhead <= kNameLimit && l - kNameOverhead <= area - p - kEntryHeaderSize) {
      const auto stored = bytes_at(v, kDocAreaBase + p + kEntryHeaderSize, l - kNameOverhead);
      std::string name(stored.begin(), stored.end());
      // Without a NUL, find gives npos and the name keeps its full size.
      name.resize(std::min(name.size(), name.find('\0')));
      if (visit({p, static_cast<char>(entry[kStatus]), std::move(name)})) return;
    }
    p = be32(entry, kNext);
  }
}

}  // namespace fulltext
