#include "reader/library/library.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/state_dirs.h"
#include "reader/library/config_parser.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

Library::Library(Pc& pc, Service& service) : pc_(pc), service_(service), layer_(service) { install_builtin_records(); }

void Library::install_builtin_records() {
  Domain& user = config_.domains.emplace_front();
  user.name = "user";
  Volume& volume0 = config_.volumes.emplace_front();
  volume0.number = USER_VOLUME;
  volume0.thisdomain = &user;
  user.lastvol.push_back(&volume0);
}

const Volume* Library::find_volume(std::uint16_t number) const {
  for (const Volume& v : config_.volumes)
    if (v.number == number) return &v;
  return nullptr;
}

const KeyDef* Library::find_keydef(const std::vector<KeyDef>& keys, std::uint16_t key) {
  for (const KeyDef& k : keys)
    if (k.key == key) return &k;
  return nullptr;
}

// The configuration file: keyword lines, letter case ignored in keywords.
//
//   Config
//   entry <name>
//   [keydefs / <number> <word> ... / endkeydefs]
//   { domain <name>
//     entry <name>
//     [keydefs ... endkeydefs]
//     { volumes / <number> <word> ... / endvolumes }
//     enddomain }
//   endconfig
//
// Lines are read in pieces of at most 127 characters; empty and blank lines
// do not count. A keyword needs nothing after it, so the rest of its line is a
// comment. A word is taken up to a blank, or between double quotes.

namespace {

// "**" and the entry name make the first document name, built in 64 characters.
constexpr std::size_t kMaxEntryName = 61;

}  // namespace

// The base name and ".cfg" are built in 64 characters: kMaxBaseName.
void Library::read_config(const std::string& base_name, const std::string& found_on_path) {
  // A base name that does not fit the name buffer is refused, not cut into
  // the name of some other file.
  if (base_name.size() > kMaxBaseName) service_.fatal_error("vudisk", 147, "Invalid configuration file.");

  FileSystem& files = pc_.files();
  auto path = found_on_path.empty() ? files.resolve(base_name + ".cfg") : std::optional(found_on_path);
  InputFile file;
  if (path) file = files.open_read(*path);
  if (!file && found_on_path.empty()) {
    path = files.resolve(base_name);
    if (path) file = files.open_read(*path);
  }
  if (!file) service_.fatal_error("vudisk", 92, "Missing configuration file.");
  // Relative volume names are also found beside the configuration file.
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(*path));
  files.set_library_dir(absolute.parent_path().string());
  config_path_ = absolute.string();

  config_ = LibraryConfig{};
  install_builtin_records();

  ConfigParser in(service_, file);
  in.next_line();
  in.require("Config");
  in.next_line();
  in.require("entry");
  config_.entry = in.word();
  if (config_.entry.size() > kMaxEntryName) service_.fatal_error("vudisk", 147, "Invalid configuration file.");
  in.next_line();
  in.key_block(config_.keys);

  while (!in.keyword("endconfig")) {
    in.require("domain");
    Domain& domain = config_.domains.emplace_front();
    domain.name = in.word();
    in.next_line();
    in.require("entry");
    domain.entry = in.word();
    in.next_line();
    in.key_block(domain.keys);

    while (!in.keyword("enddomain")) {
      in.require("volumes");
      for (;;) {
        in.next_line();
        if (in.keyword("endvolumes")) break;
        Volume& volume = config_.volumes.emplace_front();
        volume.number = in.number();
        volume.name = in.word();
        volume.thisdomain = &domain;
        domain.lastvol.push_back(&volume);  // put last defined first below, not by an insert each
      }
      in.next_line();
    }
    std::reverse(domain.lastvol.begin(), domain.lastvol.end());
    in.next_line();
  }
}

// Opening the file of a docid as the reader's one open document.

namespace {

constexpr std::uint8_t kEndOfFileMark = 0x1A;
constexpr std::int64_t kMaxFilePosition = std::numeric_limits<std::int32_t>::max();

// The user twin of a volume name: everything after its first "." replaced
// by "usr"; none for a name without a "." or a twin too long for its buffer.
std::optional<std::string> user_twin_name(std::string_view volume_name) {
  const auto dot = volume_name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string twin = std::string(volume_name.substr(0, dot + 1)) + kUserTwinExtension;
  if (twin.size() > kMaxVolumeName) return std::nullopt;
  return twin;
}

}  // namespace

bool Library::volume_file_exists(std::uint16_t number) const {
  const Volume* v = find_volume(number);
  if (v == nullptr || v->name.size() > kMaxVolumeName) return false;
  if (const auto twin = user_twin_name(v->name); twin && pc_.files().resolve(*twin)) return true;
  return pc_.files().resolve(v->name).has_value();
}

std::optional<Library::VolumeFile> Library::volume_file(std::string_view volume_name) const {
  // Names that do not fit the 40-character name buffer are refused.
  if (volume_name.size() > kMaxVolumeName) return std::nullopt;
  if (const auto twin = user_twin_name(volume_name))
    if (auto path = pc_.files().resolve(*twin)) return VolumeFile{std::move(*path), false};
  if (auto path = pc_.files().resolve(volume_name))
    return VolumeFile{std::move(*path), volume_name.find(kPackedMarker) != std::string_view::npos};
  return std::nullopt;
}

DocHandle Library::open_volume_file(std::string_view volume_name, VolumeFile* opened) {
  DocHandle handle;
  // Names that do not fit the 40-character name buffer are refused.
  if (volume_name.size() > kMaxVolumeName) return handle;
  if (const auto twin = user_twin_name(volume_name)) {
    if (const auto path = pc_.files().resolve(*twin)) {
      handle.file = pc_.files().open_path(*path);
      if (handle.is_open()) {
        layer_.reset_volume_state();  // the twin is always plain
        if (opened != nullptr) *opened = VolumeFile{*path, false};
        return handle;
      }
    }
  }
  if (const auto path = pc_.files().resolve(volume_name)) {
    handle.file = pc_.files().open_path(*path);
    if (handle.is_open()) {
      const bool packed = volume_name.find(kPackedMarker) != std::string_view::npos;
      layer_.reset_volume_state();
      layer_.set_packed(packed);
      if (opened != nullptr) *opened = VolumeFile{*path, packed};
    }
  }
  return handle;
}

DocHandle Library::open_ref(const DocId& id) {
  switch (id.kind()) {
    case kDocidMemory: {
      if (const std::uint8_t generated = id.bytes[1]; generated != 0) {
        const std::int32_t length = layer_.generated_length(generated);
        if (length == 0) return DocHandle();  // never made
        layer_.reset_volume_state();
        pending_start_ = 0;
        pending_length_ = length;
        return DocHandle::memory_document(generated);
      }
      if (!layer_.memdoc_exists()) return DocHandle();  // no search has run yet
      layer_.reset_volume_state();
      pending_start_ = 0;
      pending_length_ = layer_.memdoc_length();
      return DocHandle::memory_document();
    }
    case kDocidPlainFile: {
      DocHandle handle;
      handle.file = pc_.files().open_read(id.file_name());
      if (!handle.is_open()) return handle;
      layer_.reset_volume_state();
      pending_start_ = 0;
      const std::int64_t size = handle.file.size();
      if (size < 0 || size > kMaxFilePosition) service_.fatal_error("vudisk", 629, "Disk seek error.");
      // Trailing end-of-file marks are not part of the text.
      std::int64_t length = size;
      for (;;) {
        std::uint8_t last = 0;
        if (length == 0 || !handle.file.seek(length - 1) || handle.file.read(std::span<std::uint8_t>(&last, 1)) != 1)
          service_.fatal_error("vudisk", 633, "Disk read error.");
        if (last != kEndOfFileMark) break;
        --length;
      }
      layer_.seek_exact(handle, 0);
      pending_length_ = static_cast<std::int32_t>(length);
      return handle;
    }
    case kDocidVolume: {
      const Volume* v = find_volume(docid_volume(id));
      if (v == nullptr) return DocHandle();
      DocHandle handle = open_volume_file(v->name);
      if (!handle.is_open()) service_.open_failed(v->name);
      const std::int64_t start = DOC_AREA_BASE + static_cast<std::int64_t>(docid_offset(id));
      layer_.dir_seek(handle, start);  // a start no file position can name ends here
      const std::int64_t stored = static_cast<std::int64_t>(get_be32(layer_.dir_read(handle, 4).data())) + 4;
      pending_start_ = static_cast<std::int32_t>(start);
      // A stored length that runs past the last file position is cut there,
      // so that it can neither wrap round nor turn into "not limited" (0).
      pending_length_ =
          static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min(stored, kMaxFilePosition - start)));
      return handle;
    }
    default:
      service_.internal_error("vudisk", 641, "invalid docid");
  }
}

bool Library::select_document(const DocId& id) {
  pending_start_ = 0;
  pending_length_ = 0;
  const FileSystem::ListingHold hold(pc_.files());
  DocHandle handle = open_ref(id);
  if (!handle.is_open()) return false;
  layer_.open_document(std::move(handle), pending_start_, pending_length_);
  layer_.doc_seek(0);
  return true;
}

// Document names as links, key bindings and the start-up write them:
//
//   **name           looked up in every volume, the last defined first
//   **(prefix)name   only in volumes whose file names begin with prefix
//   **(!prefix)name  only in volumes whose file names do not
//   @file            a plain text file, not looked at here

namespace {

constexpr std::size_t kQualifierBuffer = 64;

// Whether a qualifier lets a volume be searched.
bool volume_qualifies(std::string_view volume_name, std::string_view qualifier) {
  if (qualifier.empty() || prefix_match(volume_name, qualifier)) return true;
  return qualifier.front() == '!' && !prefix_match(volume_name, qualifier.substr(1));
}

}  // namespace

bool Library::find_name(std::string_view name, DocId& id) {
  name = up_to_nul(name);
  if (!name.empty() && name.front() == '@') {
    // A plain file name too long for the docid is refused, not cut into
    // the name of another file.
    if (docid_make_file(id, name.substr(1))) return true;
    docid_clear(id);
    return false;
  }

  std::size_t i = 0;
  while (i < name.size() && name[i] == '*') ++i;
  std::array<char, kQualifierBuffer> qualifier{};
  if (i < name.size() && name[i] == '(') {
    const std::size_t start = i + 1;
    const std::size_t stop = start + copy_until(name.substr(start), qualifier, ")");
    if (stop >= name.size() || name[stop] != ')') service_.internal_error("vudisk", 817, "find_name: bad doc name");
    i = stop + 1;
  }
  const std::string_view proper = name.substr(i);
  const std::string_view qualifier_text(qualifier.data());

  // One look at each folder for the whole search, however many volumes.
  const FileSystem::ListingHold hold(pc_.files());
  std::vector<const Volume*> searched;
  for (const Volume& v : config_.volumes)
    if (volume_qualifies(v.name, qualifier_text)) searched.push_back(&v);
  bool found = false;
  {
    const std::optional<VolumeNameFilter::Holders> holders =
        names_.empty() ? std::nullopt : std::optional(names_.holders(proper));
    // The volumes the record clears are found ahead on helper threads; what
    // is recorded meanwhile waits until they are done.
    std::optional<VolumeScout> scout;
    if (const unsigned helpers = holders ? VolumeScout::helpers_for(searched.size()) : 0; helpers != 0) {
      scout.emplace(searched.size(), helpers,
                    [&](std::size_t k) { return passable_unopened(searched[k]->name, *holders); });
      defer_records_ = true;
    }
    for (std::size_t k = 0; k < searched.size(); ++k) {
      if (scout && scout->passable(k)) continue;
      if (const std::uint32_t p = lookup_in_volume(searched[k]->name, proper, holders ? &*holders : nullptr); p != 0) {
        id = docid_for(searched[k]->number, p);
        found = true;
        break;
      }
    }
  }
  defer_records_ = false;
  for (Deferred& d : deferred_) names_.record(d.file.path, d.file.packed, d.identity, std::move(d.keys));
  deferred_.clear();
  save_name_record();
  if (!found) docid_clear(id);
  return found;
}

bool Library::configkeylink(std::uint16_t key, DocId& id, const DocId& current) {
  const Volume* v = find_volume(docid_volume(current));
  if (v == nullptr) service_.internal_error("vudisk", 864, "configkeylink: can't find vol");
  const Domain* d = v->thisdomain;
  if (d == nullptr) service_.internal_error("vudisk", 867, "configkeylink: can't find domain");
  const KeyDef* k = find_keydef(d->keys, key);
  if (k == nullptr) k = find_keydef(config_.keys, key);
  if (k == nullptr) return false;
  return find_name(k->doc, id);
}

// Lookups of a name in a volume (a plain one or its user twin, unpacked when
// packed) or in a plain file, through the name directory.

namespace {

// Directories beyond these are not worth recording: a volume has 128 slots.
constexpr std::size_t kMaxRecordedSlots = 4096;
constexpr std::size_t kMaxRecordedEntries = 1 << 20;

}  // namespace

bool Library::passable_unopened(std::string_view volume_name, const VolumeNameFilter::Holders& holders) const {
  // A volume file recorded as it is now, with no name of the key, is not
  // opened: the lookup would read its directory and find nothing, and a
  // file in the state recorded reads without a fault.
  const std::optional<VolumeFile> target = volume_file(volume_name);
  const std::optional<FileIdentity> identity = target ? pc_.files().identity(target->path) : std::nullopt;
  return identity && !names_.may_hold(holders, target->path, target->packed, *identity);
}

std::uint32_t Library::lookup_name(std::string_view volume_name, std::string_view doc_name) {
  if (names_.empty()) return lookup_in_volume(volume_name, doc_name, nullptr);
  const VolumeNameFilter::Holders holders = names_.holders(doc_name);
  return lookup_in_volume(volume_name, doc_name, &holders);
}

std::uint32_t Library::lookup_in_volume(std::string_view volume_name, std::string_view doc_name,
                                        const VolumeNameFilter::Holders* holders) {
  // The lookup shares the file layer with the open document: its kind is kept
  // and the caches filled from the other file are dropped at the end.
  const bool open_was_packed = layer_.packed();
  std::uint32_t found = 0;
  if (holders == nullptr || !passable_unopened(volume_name, *holders)) {
    VolumeFile opened;
    DocHandle file = open_volume_file(volume_name, &opened);
    if (file.is_open()) {
      found = directory_.search(file, doc_name, false, true);
      if (found == 0) record_names(file, opened);
    }
  }
  layer_.reset_volume_state();
  layer_.set_packed(open_was_packed);
  return found;
}

void Library::record_names(DocHandle& file, const VolumeFile& opened) {
  if (names_path_.empty()) return;  // nowhere to keep them
  const std::optional<FileIdentity> identity = file.file.identity();
  // A file changed within the grain of its times could change again unseen.
  if (!identity || !pc_.files().settled(*identity) || names_.knows(opened.path, opened.packed, *identity)) return;
  std::vector<std::uint32_t> keys;
  bool complete = false;
  try {
    const FileLayer::Trial trial(layer_);
    complete = directory_.walk_names(file, kMaxRecordedSlots, kMaxRecordedEntries, [&](std::string_view name) {
      keys.push_back(VolumeNameFilter::name_key(name));
    });
  } catch (const FileLayer::Damaged&) {
    // A fault anywhere in the directory: such a file is always read, so
    // that each lookup meets the fault where it lies, or not at all.
    complete = false;
  }
  if (!complete) return;
  if (defer_records_) deferred_.push_back({opened, *identity, std::move(keys)});
  else names_.record(opened.path, opened.packed, *identity, std::move(keys));
}

void Library::use_name_record(std::string path) {
  names_path_ = std::move(path);
  names_ = VolumeNameFilter();
  if (names_path_.empty() || !pc_.files().identity(names_path_)) return;
  InputFile file = pc_.files().open_path(names_path_);
  const std::int64_t size = file.size();
  if (size <= 0 || size > kLongestNameRecord) return;
  names_.load(std::move(file));  // a damaged record is as none: it is made again
}

void Library::save_name_record() {
  if (names_path_.empty() || !names_.changed()) return;
  const std::vector<std::uint8_t> bytes = names_.bytes();
  if (bytes.size() > static_cast<std::size_t>(kLongestNameRecord)) return;
  const auto slash = names_path_.rfind('/');
  if (slash != std::string::npos && !make_state_dir(names_path_.substr(0, slash))) return;
  pc_.write_whole(names_path_, bytes);  // a record not written is made again next time
}

std::uint32_t Library::lookup_plain_name(std::string_view file_name, std::string_view doc_name) {
  DocHandle file;
  file.file = pc_.files().open_read(up_to_nul(file_name));
  if (!file.is_open()) return 0;
  return directory_.search(file, doc_name, true, false);
}

}  // namespace lumo
