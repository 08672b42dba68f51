#include "reader/library/search_storage.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/ascii.h"
#include "reader/library/volume_bytes.h"
#include "reader/library/volume_format.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::optional<std::string> user_twin(const std::string& volume) {
  const auto dot = volume.find('.');
  if (dot == std::string::npos) return std::nullopt;
  return volume.substr(0, dot + 1) + kUserTwinExtension;
}

// The slots of a volume's name directory; throws when the directory is damaged.
std::size_t directory_slots(fulltext::StoredBytes& v) {
  if (v.size() < static_cast<std::uint64_t>(DOC_AREA_BASE)) throw std::runtime_error("shorter than its directory");
  const std::uint32_t length = get_be32(v.read(kDirectoryLengthField, 4).data());
  if (length < 6 || (length - 2) / 4 > static_cast<std::uint32_t>(DOC_AREA_BASE - kDirectorySlots) / 4)
    throw std::runtime_error("bad name directory length");
  return (length - 2) / 4;
}

// Calls visit(offset, status, name) along the chain of slot s until it
// returns true; a chain that leaves the file or comes back ends there.
template <class F>
void walk_chain(fulltext::StoredBytes& v, std::size_t s, F&& visit) {
  const std::uint64_t area = v.size() - DOC_AREA_BASE;
  std::set<std::uint32_t> seen;
  std::uint32_t p = get_le32(v.read(kDirectorySlots + 4 * s, 4).data());
  while (p != 0 && p < area && area - p >= kEntryHeaderSize && seen.insert(p).second) {
    const auto got = v.read(DOC_AREA_BASE + std::uint64_t{p}, kEntryHeaderSize);
    const std::vector<std::uint8_t> entry(got.begin(), got.end());
    const std::uint32_t l = get_be32(entry.data() + kEntryRecordLength);
    if (l > kNameRecordOverhead && l - kNameRecordOverhead <= kDirectoryBufferSize &&
        l - kNameRecordOverhead <= area - p - kEntryHeaderSize) {
      const auto stored = v.read(DOC_AREA_BASE + std::uint64_t{p} + kEntryHeaderSize, l - kNameRecordOverhead);
      const std::string name(up_to_nul(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size())));
      if (visit(p, entry[kEntryStatus], name)) return;
    }
    p = get_be32(entry.data() + kEntryNext);
  }
}

}  // namespace

SearchStorage::SearchStorage(const LibraryConfig& config, const FileSystem& files) : files_(files) {
  // The lists hold the last definition first; the search wants the
  // configuration's order, with the definition the reader finds.
  std::set<std::uint16_t> seen;
  for (const Volume& v : config.volumes) {
    if (!seen.insert(v.number).second || v.name.empty() || v.name.size() > kMaxVolumeName) continue;
    VolumeEntry e{v.number, v.name, v.name, v.name.find(kPackedMarker) != std::string::npos};
    if (const auto twin = user_twin(v.name); twin && twin->size() <= kMaxVolumeName && files_.resolve(*twin)) {
      e.file = *twin;
      e.packed = false;  // a twin is always plain
    }
    volumes_.push_back(std::move(e));
  }
  std::reverse(volumes_.begin(), volumes_.end());

  if (auto users = open_user_file()) {
    try {
      for (std::size_t s = 0, slots = directory_slots(*users); s < slots; ++s)
        walk_chain(*users, s, [&](std::uint32_t p, std::uint8_t status, const std::string& name) {
          if (status != kDeletedStatus) user_copies_.emplace(lower(name), p);
          return false;
        });
    } catch (const std::exception&) {
      // A damaged user-document file: the library's own documents are searched all the same.
    }
  }

  const auto bindings = [&](const std::vector<KeyDef>& keys) {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
      if (!it->doc.empty() && it->doc.front() == '@') bound_plain_files_.push_back(it->doc.substr(1));
  };
  bindings(config.keys);
  for (auto it = config.domains.rbegin(); it != config.domains.rend(); ++it) bindings(it->keys);
}

std::unique_ptr<fulltext::StoredBytes> SearchStorage::open(const VolumeEntry& v) const {
  InputFile f = files_.open_read(v.file);
  if (!f.is_open()) return nullptr;
  return std::make_unique<VolumeBytes>(std::move(f), v.file, v.packed);
}

std::vector<fulltext::StoredVolume> SearchStorage::volumes() const {
  std::vector<fulltext::StoredVolume> out;
  for (const VolumeEntry& v : volumes_) {
    InputFile f = files_.open_read(v.file);
    const std::int64_t size = f.is_open() ? f.size() : 0;
    out.push_back({v.number, v.name, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0))});
  }
  return out;
}

std::unique_ptr<fulltext::StoredBytes> SearchStorage::open_volume(std::uint16_t number) const {
  for (const VolumeEntry& v : volumes_)
    if (v.number == number) return open(v);
  return nullptr;
}

std::unique_ptr<fulltext::StoredBytes> SearchStorage::open_user_file() const {
  return open({USER_VOLUME, std::string(kUserFile), std::string(kUserFile), false});
}

std::optional<std::uint32_t> SearchStorage::user_copy_of(const std::string& name) const {
  const auto it = user_copies_.find(lower(name));
  return it == user_copies_.end() ? std::nullopt : std::optional(it->second);
}

bool SearchStorage::in_library(const std::string& name) const {
  for (const VolumeEntry& v : volumes_) {
    if (v.number == USER_VOLUME) continue;
    const auto bytes = open(v);
    if (!bytes) continue;
    bool found = false;
    try {
      walk_chain(*bytes, name_hash(name) % directory_slots(*bytes), [&](std::uint32_t, std::uint8_t, const std::string& n) {
        return found = ascii_iequal(n, name);
      });
    } catch (const std::exception&) {
      continue;  // a damaged volume holds no name that can be opened
    }
    if (found) return true;
  }
  return false;
}

std::unique_ptr<fulltext::StoredBytes> SearchStorage::open_plain_file(const std::string& name) const {
  InputFile f = files_.open_read(name);
  if (!f.is_open()) return nullptr;
  return std::make_unique<VolumeBytes>(std::move(f), name, false);
}

fulltext::FileStamp SearchStorage::stamp_now(const std::string& name) const {
  const auto path = files_.resolve(name);
  return path ? fulltext::stamp_file(*path, name) : fulltext::FileStamp{.name = name};
}

}  // namespace lumo
