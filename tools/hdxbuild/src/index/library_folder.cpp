#include "index/library_folder.h"

#include <algorithm>
#include <set>

#include "hdx/format.h"
#include "hdx/library.h"
#include "hdx/trailer.h"
#include "index/volume_file.h"
#include "library_reader.h"
#include "output_files.h"

namespace hdx {

namespace fs = std::filesystem;

namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Letters A-Z in small letters: names are compared without their case.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

std::size_t directory_slots(VolumeFile& v, const std::string& file) {
  if (v.size() < kDocAreaBase) throw BuildError(file + ": damaged volume: shorter than its name directory");
  const auto head = v.read(12, 4);
  const std::uint32_t length = be32(head, 0);
  if (length < 6 || (length - 2) / 4 > (kDocAreaBase - 18) / 4)
    throw BuildError(file + ": damaged volume: bad name directory length");
  return (length - 2) / 4;
}

// Calls visit(offset, status letter, name) along the chain that starts at
// slot s; a chain that leaves the file or loops ends there.
template <class F>
void walk_chain(VolumeFile& v, std::size_t s, F&& visit) {
  const std::uint64_t area = v.size() - kDocAreaBase;
  std::set<std::uint32_t> seen;
  for (std::uint32_t p = le32(v.read(18 + 4 * s, 4), 0); p != 0 && p < area && area - p >= 50 && seen.insert(p).second;) {
    const auto entry = v.read(kDocAreaBase + p, 50);
    const std::vector<std::uint8_t> e(entry.begin(), entry.end());
    const std::uint32_t l = be32(e, 10);
    if (l >= 37 && l - 36 <= area - p - 50) {
      const auto stored = v.read(kDocAreaBase + p + 50, l - 36);
      std::string name(stored.begin(), stored.end());
      name.resize(std::min(name.size(), name.find('\0')));
      if (visit(p, static_cast<char>(e[5]), name)) return;
    }
    p = be32(e, 16);
  }
}

}  // namespace

std::optional<fs::path> LibraryFolder::find(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(dir_ / name, ec)) return dir_ / name;
  std::string short_name = name;
  if (const auto dot = name.find('.'); dot != std::string::npos)
    short_name = name.substr(0, std::min<std::size_t>(dot, 8)) + "." + name.substr(dot + 1, 3);
  for (const auto& e : fs::directory_iterator(dir_.empty() ? fs::path(".") : dir_, ec)) {
    const std::string f = lower(e.path().filename().string());
    if (e.is_regular_file(ec) && (f == lower(name) || f == lower(short_name))) return e.path();
  }
  return std::nullopt;
}

fulltext::FileStamp LibraryFolder::stamp_now(const std::string& name) const {
  const auto path = find(name);
  return path ? fulltext::stamp_file(*path, name) : fulltext::FileStamp{.name = name};
}

void LibraryFolder::stamp(const std::string& name) {
  if (std::none_of(stamps_.begin(), stamps_.end(), [&](const auto& s) { return s.name == name; }))
    stamps_.push_back(stamp_now(name));
}

LibraryFolder::LibraryFolder(const fs::path& config) : dir_(config.parent_path()) {
  std::vector<std::uint8_t> cfg = read_file(config);
  if (has_valid_trailer(cfg)) cfg.resize(cfg.size() - kTrailerSize);
  const Library lib = parse_config(std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()), config.string());
  stamps_.push_back(fulltext::stamp_file(config, config.filename().string()));

  std::vector<const Volume*> configured;
  for (const Domain& d : lib.domains)
    for (const Volume& v : d.volumes) configured.push_back(&v);
  for (std::size_t i = 0; i < configured.size(); ++i) {
    const Volume& v = *configured[i];
    if (std::any_of(configured.begin() + static_cast<std::ptrdiff_t>(i) + 1, configured.end(),
                    [&](const Volume* later) { return later->number == v.number; }))
      continue;  // the reader finds the volume of that number defined last
    VolumeEntry e{v.number, v.file, std::nullopt, false};
    if (const std::string twin = user_twin(v.file); !twin.empty()) {
      stamp(twin);
      e.path = find(twin);
    }
    if (!e.path) {
      stamp(v.file);
      if ((e.path = find(v.file))) e.packed = v.file.find(".ddb_packed") != std::string::npos;
    }
    volumes_.push_back(std::move(e));
  }

  // The users' copies: for each name the first entry of its chain not marked deleted.
  stamp(lib.user_file);
  if ((user_file_ = find(lib.user_file))) {
    try {
      VolumeFile users(*user_file_, false);
      for (std::size_t s = 0, slots = directory_slots(users, lib.user_file); s < slots; ++s)
        walk_chain(users, s, [&](std::uint32_t p, char status, const std::string& name) {
          if (status != 'd') user_copies_.emplace(lower(name), p);
          return false;
        });
    } catch (const BuildError& e) {
      // The library's own documents are searched all the same.
      warnings_.push_back(std::string(e.what()) + "; its users' copies are not searched");
    }
  }

  const auto bindings = [&](const std::vector<KeyBinding>& keys) {
    for (const KeyBinding& k : keys)
      if (!k.doc.empty() && k.doc.front() == '@') bound_plain_files_.push_back(k.doc.substr(1));
  };
  bindings(lib.keys);
  for (const Domain& d : lib.domains) bindings(d.keys);
}

std::vector<fulltext::FileStamp> LibraryFolder::stamps(const std::vector<std::string>& plain_files) const {
  std::vector<fulltext::FileStamp> all = stamps_;
  for (const std::string& name : plain_files)
    if (std::none_of(all.begin(), all.end(), [&](const auto& s) { return s.name == name; }))
      all.push_back(stamp_now(name));
  return all;
}

std::vector<fulltext::StoredVolume> LibraryFolder::volumes() const {
  std::vector<fulltext::StoredVolume> out;
  for (const VolumeEntry& v : volumes_) {
    std::error_code ec;
    const auto size = v.path ? fs::file_size(*v.path, ec) : 0;
    out.push_back({v.number, v.name, ec ? 0 : size});
  }
  return out;
}

std::vector<std::string> LibraryFolder::missing_volumes() const {
  std::vector<std::string> missing;
  for (const VolumeEntry& v : volumes_)
    if (!v.path) missing.push_back(v.name);
  return missing;
}

std::unique_ptr<fulltext::StoredBytes> LibraryFolder::open_volume(std::uint16_t number) const {
  for (const VolumeEntry& v : volumes_)
    if (v.number == number && v.path) return std::make_unique<VolumeFile>(*v.path, v.packed);
  return nullptr;
}

std::unique_ptr<fulltext::StoredBytes> LibraryFolder::open_user_file() const {
  return user_file_ ? std::make_unique<VolumeFile>(*user_file_, false) : nullptr;
}

std::optional<std::uint32_t> LibraryFolder::user_copy_of(const std::string& name) const {
  const auto it = user_copies_.find(lower(name));
  return it == user_copies_.end() ? std::nullopt : std::optional(it->second);
}

bool LibraryFolder::in_library(const std::string& name) const {
  for (const VolumeEntry& v : volumes_) {
    if (v.number == 0 || !v.path) continue;
    VolumeFile f(*v.path, v.packed);
    bool found = false;
    walk_chain(f, name_hash(name) % directory_slots(f, v.name), [&](std::uint32_t, char, const std::string& stored) {
      return found = lower(stored) == lower(name);
    });
    if (found) return true;
  }
  return false;
}

std::unique_ptr<fulltext::StoredBytes> LibraryFolder::open_plain_file(const std::string& name) const {
  const auto path = find(name);
  return path ? std::make_unique<VolumeFile>(*path, false) : nullptr;
}

}  // namespace hdx
