#include "reader/library/name_directory.h"

#include <algorithm>
#include <unordered_set>

#include "platform/ascii.h"
#include "reader/library/volume_format.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

std::uint32_t NameDirectory::search(DocHandle& file, std::string_view doc_name, bool skip_deleted, bool packed_reads) {
  // A volume lookup reads through the file layer (unpacking a packed file);
  // a plain lookup reads the file directly and leaves the layer's state alone.
  auto seek = [&](std::int64_t position) {
    if (packed_reads) {
      layer_.dir_seek(file, position);
    } else {
      layer_.seek_exact(file, position);
    }
  };
  auto read = [&](std::size_t count) -> const std::uint8_t* {
    return packed_reads ? layer_.dir_read(file, count).data() : layer_.plain_dir_read(file, count).data();
  };

  doc_name = up_to_nul(doc_name);
  seek(kDirectoryLengthField);
  // V is a signed 32-bit length like every position of the file.
  const auto length = static_cast<std::int32_t>(get_be32(read(6)));
  const std::int64_t slots = (static_cast<std::int64_t>(length) - 2) / 4;
  if (slots < 1) return 0;  // a directory without slots holds no names
  const std::int64_t h = name_hash(doc_name) % slots;
  seek(kDirectorySlots + 4 * h);
  std::uint32_t p = get_le32(read(4));

  // Every entry of the chain is looked at once; an entry that points back
  // into the chain ends it.
  std::unordered_set<std::uint32_t> seen;
  while (p != 0 && seen.insert(p).second) {
    seek(DOC_AREA_BASE + static_cast<std::int64_t>(p));
    const std::uint8_t* entry = read(kEntryHeaderSize);
    const std::uint32_t next = get_be32(entry + kEntryNext);
    const bool deleted = entry[kEntryStatus] == kDeletedStatus;
    const std::int64_t name_length =
        static_cast<std::int64_t>(get_be32(entry + kEntryRecordLength)) - kNameRecordOverhead;
    // A name that does not fit the directory buffer matches nothing.
    if (!(skip_deleted && deleted) && name_length >= 1 &&
        name_length <= static_cast<std::int64_t>(kDirectoryBufferSize)) {
      const std::uint8_t* stored = read(static_cast<std::size_t>(name_length));
      const std::string_view stored_name(reinterpret_cast<const char*>(stored), static_cast<std::size_t>(name_length));
      if (ascii_iequal(up_to_nul(stored_name), doc_name)) return p;
    }
    p = next;
  }
  return 0;
}

}  // namespace lumo
