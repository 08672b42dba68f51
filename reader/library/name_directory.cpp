// Lookups in the name directory of a volume: the hash slot of the name, then
// the chain of directory entries that starts there (volume_format.h).

#include <unordered_set>

#include "reader/library/library.h"
#include "reader/reader.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

std::uint32_t get_le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A name ends at its first NUL.
std::string_view up_to_nul(std::string_view s) { return s.substr(0, std::min(s.find('\0'), s.size())); }

bool same_name(std::string_view stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (fold(stored[i]) != fold(wanted[i])) return false;
  return true;
}

}  // namespace

std::uint32_t Library::search_directory(DocHandle& file, std::string_view doc_name, bool skip_deleted,
                                        bool packed_reads) {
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
      if (same_name(up_to_nul(stored_name), doc_name)) return p;
    }
    p = next;
  }
  return 0;
}

std::uint32_t Library::lookup_name(std::string_view volume_name, std::string_view doc_name) {
  // The lookup shares the file layer with the open document: its kind is kept
  // and the caches filled from the other file are dropped at the end.
  const bool open_was_packed = layer_.packed();
  std::uint32_t found = 0;
  {
    DocHandle file = open_volume_file(volume_name);
    if (file.is_open()) found = search_directory(file, doc_name, false, true);
  }
  layer_.reset_volume_state();
  layer_.set_packed(open_was_packed);
  return found;
}

std::uint32_t Library::lookup_plain_name(std::string_view file_name, std::string_view doc_name) {
  DocHandle file;
  file.file = r_.pc.files().open_read(up_to_nul(file_name));
  if (!file.is_open()) return 0;
  return search_directory(file, doc_name, true, false);
}

}  // namespace lumo
