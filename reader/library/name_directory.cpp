#include "reader/library/name_directory.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>
#include <unordered_set>

#include "platform/ascii.h"
#include "reader/library/volume_format.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

// The reads of a directory lookup: through the file layer, unpacking a
// packed volume, or straight from a file read without unpacking.
class DirectoryReads {
 public:
  DirectoryReads(FileLayer& layer, DocHandle& file, bool packed_reads)
      : layer_(layer), file_(file), packed_reads_(packed_reads) {}

  void seek(std::int64_t position) {
    if (packed_reads_) {
      layer_.dir_seek(file_, position);
    } else {
      layer_.seek_exact(file_, position);
    }
  }
  const std::uint8_t* read(std::size_t count) {
    return packed_reads_ ? layer_.dir_read(file_, count).data() : layer_.plain_dir_read(file_, count).data();
  }

  // The number of hash slots the directory record gives (below 1: none).
  std::int64_t slots() {
    seek(kDirectoryLengthField);
    // V is a signed 32-bit length like every position of the file.
    const auto length = static_cast<std::int32_t>(get_be32(read(6)));
    return (static_cast<std::int64_t>(length) - 2) / 4;
  }
  std::uint32_t slot(std::int64_t h) {
    seek(kDirectorySlots + 4 * h);
    return get_le32(read(4));
  }

  struct Entry {
    std::uint32_t next = 0;
    bool deleted = false;
    std::int64_t name_length = 0;
  };
  Entry entry(std::uint32_t p) {
    seek(DOC_AREA_BASE + static_cast<std::int64_t>(p));
    const std::uint8_t* bytes = read(kEntryHeaderSize);
    return {get_be32(bytes + kEntryNext), bytes[kEntryStatus] == kDeletedStatus,
            static_cast<std::int64_t>(get_be32(bytes + kEntryRecordLength)) - kNameRecordOverhead};
  }
  // A name that does not fit the directory buffer matches nothing.
  static bool comparable(const Entry& e) {
    return e.name_length >= 1 && e.name_length <= static_cast<std::int64_t>(kDirectoryBufferSize);
  }
  // The entry's name, read right after its header.
  std::string_view name(const Entry& e) {
    const std::uint8_t* stored = read(static_cast<std::size_t>(e.name_length));
    return up_to_nul(std::string_view(reinterpret_cast<const char*>(stored), static_cast<std::size_t>(e.name_length)));
  }

 private:
  FileLayer& layer_;
  DocHandle& file_;
  bool packed_reads_;
};

}  // namespace

std::uint32_t NameDirectory::search(DocHandle& file, std::string_view doc_name, bool skip_deleted, bool packed_reads) {
  DirectoryReads in(layer_, file, packed_reads);
  doc_name = up_to_nul(doc_name);
  const std::int64_t slots = in.slots();
  if (slots < 1) return 0;  // a directory without slots holds no names
  std::uint32_t p = in.slot(name_hash(doc_name) % slots);

  // Every entry of the chain is looked at once; an entry that points back
  // into the chain ends it.
  std::unordered_set<std::uint32_t> seen;
  while (p != 0 && seen.insert(p).second) {
    const DirectoryReads::Entry e = in.entry(p);
    if (!(skip_deleted && e.deleted) && DirectoryReads::comparable(e) && ascii_iequal(in.name(e), doc_name)) return p;
    p = e.next;
  }
  return 0;
}

bool NameDirectory::walk_names(DocHandle& file, std::size_t max_slots, std::size_t max_entries,
                               const std::function<void(std::string_view)>& each) {
  DirectoryReads in(layer_, file, true);
  const std::int64_t slots = in.slots();
  if (slots < 1) return true;
  if (slots > static_cast<std::int64_t>(max_slots)) return false;

  // Entries waiting to be read, the smallest offset first. An entry reached
  // from several chains, or twice in one, is read once: its reads are the
  // same each time.
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> waiting;
  std::unordered_set<std::uint32_t> seen;
  auto reach = [&](std::uint32_t p) {
    if (p != 0 && seen.insert(p).second) waiting.push(p);
  };
  for (std::int64_t h = 0; h < slots; ++h) reach(in.slot(h));
  while (!waiting.empty()) {
    if (seen.size() > max_entries) return false;
    const std::uint32_t p = waiting.top();
    waiting.pop();
    const DirectoryReads::Entry e = in.entry(p);
    if (DirectoryReads::comparable(e)) each(in.name(e));
    reach(e.next);
  }
  return true;
}

}  // namespace lumo
