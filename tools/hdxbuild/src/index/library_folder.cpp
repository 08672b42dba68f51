/*
 * Turns a configuration into the files that a library search reads. The constructor settles one
 * path for each volume number, maps the users' copies by name, collects the plain files bound to
 * keys, and stamps files as it looks for them. The other methods answer from that state. Plain
 * files are the exception: they are looked up in the directory again at each call. Each open makes
 * a VolumeFile of its own, so readers share no stream.
 */
#include "index/library_folder.h"

#include <algorithm>

#include "fulltext/name_directory.h"
#include "hdx/format.h"
#include "hdx/library.h"
#include "hdx/trailer.h"
#include "index/volume_file.h"
#include "library_reader.h"
#include "output_files.h"

namespace hdx {

namespace fs = std::filesystem;

namespace {

// Letters A-Z in small letters: names are compared without their case.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Replaces all that follows the first dot: "guide.ddb" gives "guide.usr", and "a.b.c" gives
// "a.usr". A name without a dot has no twin, which the empty string tells.
std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

}  // namespace

// Tries the name as written, then walks the directory comparing without case, both in full and in
// 8.3 form: "longvolume.data" also matches "LONGVOLU.DAT". Should several files match, the
// directory's own order decides.
std::optional<fs::path> LibraryFolder::find(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(dir_ / name, ec)) return dir_ / name;
  std::string short_name = name;
  if (const auto dot = name.find('.'); dot != std::string::npos)
    short_name = name.substr(0, std::min<std::size_t>(dot, 8)) + "." + name.substr(dot + 1, 3);
  // A configuration given as a bare file name has an empty parent path, which must become "." to
  // be listed. A directory that cannot be opened gives an empty walk, so the name counts as not
  // found.
  for (const auto& e : fs::directory_iterator(dir_.empty() ? fs::path(".") : dir_, ec)) {
    const std::string f = lower(e.path().filename().string());
    if (e.is_regular_file(ec) && (f == lower(name) || f == lower(short_name))) return e.path();
  }
  return std::nullopt;
}

// A file that is not there still gets a stamp, holding its name alone, so that its absence is on
// record too.
fulltext::FileStamp LibraryFolder::stamp_now(const std::string& name) const {
  const auto path = find(name);
  return path ? fulltext::stamp_file(*path, name) : fulltext::FileStamp{.name = name};
}

// The first stamp of a name is kept, so a file shared by several entries is stamped once.
void LibraryFolder::stamp(const std::string& name) {
  if (std::none_of(stamps_.begin(), stamps_.end(), [&](const auto& s) { return s.name == name; }))
    stamps_.push_back(stamp_now(name));
}

LibraryFolder::LibraryFolder(const fs::path& config) : dir_(config.parent_path()) {
  std::vector<std::uint8_t> cfg = read_file(config);
  // The trailer is not configuration text and has to go before parsing.
  if (has_valid_trailer(cfg)) cfg.resize(cfg.size() - kTrailerSize);
  const Library lib = parse_config(std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()), config.string());
  stamps_.push_back(fulltext::stamp_file(config, config.filename().string()));

  // These point into lib, which must stay unchanged while they are used.
  std::vector<const Volume*> configured;
  for (const Domain& d : lib.domains)
    for (const Volume& v : d.volumes) configured.push_back(&v);
  for (std::size_t i = 0; i < configured.size(); ++i) {
    const Volume& v = *configured[i];
    // With volumes numbered 1, 2, 1 the first is passed over and the other two are kept in their
    // order.
    if (std::any_of(configured.begin() + static_cast<std::ptrdiff_t>(i) + 1, configured.end(),
                    [&](const Volume* later) { return later->number == v.number; }))
      continue;  // the reader finds the volume of that number defined last
    VolumeEntry e{v.number, v.file, std::nullopt, false};
    // The twin is stamped even when absent, because its later appearance would change which file
    // is read for this volume.
    if (const std::string twin = user_twin(v.file); !twin.empty()) {
      stamp(twin);
      e.path = find(twin);
    }
    // Only the volume's own file can be packed, judged by its configured name; a twin is read as a
    // plain volume.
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
      for (std::size_t s = 0, slots = fulltext::directory_slots(users); s < slots; ++s)
        fulltext::walk_chain(users, s, [&](const fulltext::DirectoryEntry& e) {
          // A name already in the map is left alone by emplace, so a later entry of the chain
          // cannot replace the first live one.
          if (e.status != 'd') user_copies_.emplace(lower(e.name), e.offset);
          return false;
        });
    } catch (const std::exception& e) {
      // The library's own documents are searched all the same.
      std::string what = e.what();
      // The file is named in front only if the message does not already begin with its path.
      if (what.rfind(user_file_->string(), 0) != 0) what = lib.user_file + ": " + what;
      warnings_.push_back(what + "; its users' copies are not searched");
    }
  }

  const auto bindings = [&](const std::vector<KeyBinding>& keys) {
    for (const KeyBinding& k : keys)
      if (!k.doc.empty() && k.doc.front() == '@') bound_plain_files_.push_back(k.doc.substr(1));
  };
  bindings(lib.keys);
  for (const Domain& d : lib.domains) bindings(d.keys);
}

// Files stamped at opening keep those stamps, even when named again in the list; only names new to
// the list are stamped now.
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
    // The error code is fresh for each volume, so one failure does not spoil the next. A volume
    // that is missing or cannot be measured stays in the list with size 0.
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

// Only the chain that the name's hash selects is walked in each volume, which relies on names
// being filed by that hash. Every call opens the volumes anew until one holds the name. Number 0
// is skipped: the library writer gives it to documents of the user file.
bool LibraryFolder::in_library(const std::string& name) const {
  for (const VolumeEntry& v : volumes_) {
    if (v.number == 0 || !v.path) continue;
    VolumeFile f(*v.path, v.packed);
    bool found = false;
    fulltext::walk_chain(f, name_hash(name) % fulltext::directory_slots(f), [&](const fulltext::DirectoryEntry& e) {
      // The assignment is also the result, so the walk ends at the first match.
      return found = lower(e.name) == lower(name);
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
