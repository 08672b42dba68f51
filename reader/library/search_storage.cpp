/*
 * Turns the reader's configuration into the sources the library search reads. The constructor does
 * the choosing once: it settles the volume list, maps the users' copies to their offsets and
 * collects the bound plain files; the const methods afterwards change none of these members. Files
 * are opened afresh for each request, and one that cannot be opened comes back as null. files_ is
 * a reference, so the file system must outlive this object.
 */
#include "reader/library/search_storage.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "fulltext/name_directory.h"
#include "platform/ascii.h"
#include "reader/library/volume_bytes.h"
#include "reader/library/volume_format.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// The name is cut at its first dot, not its last: "a.b.c" gives "a.usr", and a name without a dot
// has no twin.
std::optional<std::string> user_twin(const std::string& volume) {
  const auto dot = volume.find('.');
  if (dot == std::string::npos) return std::nullopt;
  return volume.substr(0, dot + 1) + kUserTwinExtension;
}

}  // namespace

SearchStorage::SearchStorage(const LibraryConfig& config, const FileSystem& files) : files_(files) {
  // The lists hold the last definition first; the search wants the
  // configuration's order, with the definition the reader finds.
  std::set<std::uint16_t> seen;
  for (const Volume& v : config.volumes) {
    // The number is claimed before the name is checked, so a first definition with an empty or
    // overlong name still hides the others of that number.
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
      for (std::size_t s = 0, slots = fulltext::directory_slots(*users); s < slots; ++s)
        fulltext::walk_chain(*users, s, [&](const fulltext::DirectoryEntry& e) {
          // emplace keeps the first entry met for a name. The names are lowered here because
          // user_copy_of looks them up that way.
          if (static_cast<std::uint8_t>(e.status) != kDeletedStatus) user_copies_.emplace(lower(e.name), e.offset);
          return false;
        });
    } catch (const std::exception&) {
      // A damaged user-document file: the library's own documents are searched all the same.
    }
  }

  // Runs backwards for the same reason as the volumes: "@notes.txt" is kept as "notes.txt", and a
  // file bound twice is listed twice.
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
    // A volume that cannot be opened stays in the list with size 0.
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
      // A name can sit only in the chain its hash selects, so one chain a volume is walked;
      // returning true at a match ends the walk with found still set.
      fulltext::walk_chain(*bytes, name_hash(name) % fulltext::directory_slots(*bytes),
                           [&](const fulltext::DirectoryEntry& e) { return found = ascii_iequal(e.name, name); });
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
  // A name that does not resolve yields a stamp with the name alone, its other fields at their
  // defaults.
  return path ? fulltext::stamp_file(*path, name) : fulltext::FileStamp{.name = name};
}

}  // namespace lumo
