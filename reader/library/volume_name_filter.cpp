#include "reader/library/volume_name_filter.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr char kMagic[] = "LUMONAM1";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
// Bounds of a stored form that can be ours.
constexpr std::size_t kMaxPath = 4096;
constexpr std::uint32_t kMaxFiles = 1u << 20;
// A file's fields besides its path and keys: lengths, kind, identity.
constexpr std::size_t kFixedFileBytes = 2 + 1 + 7 * 8 + 4;

class Writer {
 public:
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void number(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> out;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  bool has(std::size_t n) const { return in_.size() - at_ >= n; }
  std::optional<std::uint64_t> number(int size) {
    if (!has(static_cast<std::size_t>(size))) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(in_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t n) {
    if (!has(n)) return std::nullopt;
    const auto out = in_.subspan(at_, n);
    at_ += n;
    return out;
  }
  bool at_end() const { return at_ == in_.size(); }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

}  // namespace

std::uint32_t VolumeNameFilter::name_key(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : up_to_nul(name)) {
    h ^= static_cast<std::uint8_t>(ascii_lower(c));
    h *= 16777619u;
  }
  return h;
}

std::string VolumeNameFilter::index_key(const std::string& path, bool packed) {
  std::string key = path;
  key.push_back('\0');
  key.push_back(packed ? 'p' : 'f');
  return key;
}

const VolumeNameFilter::File* VolumeNameFilter::find(const std::string& path, bool packed,
                                                     const FileIdentity& identity) const {
  const auto found = files_.find(index_key(path, packed));
  if (found == files_.end() || !found->second.identity.same_file_state(identity)) return nullptr;
  return &found->second;
}

bool VolumeNameFilter::knows(const std::string& path, bool packed, const FileIdentity& identity) const {
  return find(path, packed, identity) != nullptr;
}

bool VolumeNameFilter::may_hold(const std::string& path, bool packed, const FileIdentity& identity,
                                std::string_view name) const {
  const File* file = find(path, packed, identity);
  return file == nullptr || std::binary_search(file->keys.begin(), file->keys.end(), name_key(name));
}

void VolumeNameFilter::record(const std::string& path, bool packed, const FileIdentity& identity,
                              std::vector<std::uint32_t> keys) {
  if (path.size() > kMaxPath) return;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  files_[index_key(path, packed)] = File{path, packed, identity, std::move(keys)};
  changed_ = true;
}

std::vector<std::uint8_t> VolumeNameFilter::bytes() {
  Writer w;
  w.bytes(kMagic, kMagicSize);
  w.number(files_.size(), 4);
  for (const auto& [index, f] : files_) {
    w.number(f.path.size(), 2);
    w.bytes(f.path.data(), f.path.size());
    w.number(f.packed ? 1 : 0, 1);
    const FileIdentity& id = f.identity;
    for (const std::uint64_t v : {id.device, id.inode, static_cast<std::uint64_t>(id.size),
                                  static_cast<std::uint64_t>(id.modified_sec), static_cast<std::uint64_t>(id.modified_nsec),
                                  static_cast<std::uint64_t>(id.changed_sec), static_cast<std::uint64_t>(id.changed_nsec)})
      w.number(v, 8);
    w.number(f.keys.size(), 4);
    for (const std::uint32_t k : f.keys) w.number(k, 4);
  }
  changed_ = false;
  return std::move(w.out);
}

bool VolumeNameFilter::load(std::span<const std::uint8_t> stored) {
  files_.clear();
  changed_ = false;
  Reader r(stored);
  const auto magic = r.bytes(kMagicSize);
  const auto count = r.number(4);
  bool sound = magic && std::memcmp(magic->data(), kMagic, kMagicSize) == 0 && count && *count <= kMaxFiles;
  std::unordered_map<std::string, File> files;
  // Each file takes at least its fixed fields: a count beyond that is false.
  if (sound && r.has(*count * kFixedFileBytes)) files.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; sound && i < *count; ++i) {
    File f;
    const auto length = r.number(2);
    const auto path = length && *length <= kMaxPath ? r.bytes(*length) : std::nullopt;
    const auto packed = r.number(1);
    std::optional<std::uint64_t> v[7];
    for (auto& x : v) x = r.number(8);
    const auto keys = r.number(4);
    sound = path && packed && *packed <= 1 && std::all_of(std::begin(v), std::end(v), [](auto& x) { return x.has_value(); }) &&
            keys && r.has(*keys * 4);
    if (!sound) break;
    f.path.assign(reinterpret_cast<const char*>(path->data()), path->size());
    f.packed = *packed == 1;
    f.identity = {.device = *v[0],
                  .inode = *v[1],
                  .size = static_cast<std::int64_t>(*v[2]),
                  .modified_sec = static_cast<std::int64_t>(*v[3]),
                  .modified_nsec = static_cast<std::int64_t>(*v[4]),
                  .changed_sec = static_cast<std::int64_t>(*v[5]),
                  .changed_nsec = static_cast<std::int64_t>(*v[6])};
    f.keys.reserve(static_cast<std::size_t>(*keys));
    for (std::uint64_t k = 0; k < *keys; ++k) f.keys.push_back(static_cast<std::uint32_t>(*r.number(4)));
    // Keys out of order would make a held name look absent.
    sound = std::adjacent_find(f.keys.begin(), f.keys.end(), std::greater_equal<>()) == f.keys.end() &&
            f.path.find('\0') == std::string::npos;
    if (sound) {
      std::string index = index_key(f.path, f.packed);
      sound = files.emplace(std::move(index), std::move(f)).second;
    }
  }
  if (!sound || !r.at_end()) return false;
  files_ = std::move(files);
  return true;
}

}  // namespace lumo
