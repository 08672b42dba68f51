#include "reader/library/volume_name_filter.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/ascii.h"
#include "reader/service/byte_order.h"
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

std::size_t VolumeNameFilter::NameHash::operator()(const Name& n) const {
  return std::hash<std::string_view>()(n.path) ^ static_cast<std::size_t>(n.packed);
}

std::uint32_t VolumeNameFilter::key_at(const File& file, std::size_t i) {
  return file.stored_keys != nullptr ? get_le32(file.stored_keys + 4 * i) : file.own_keys[i];
}

bool VolumeNameFilter::keys_in_order(const File& file) {
  if (file.stored_keys == nullptr) return true;
  std::uint8_t order = file.order.value.load(std::memory_order_relaxed);
  if (order == File::kUnchecked) {
    // Keys out of order would make a held name look absent.
    order = File::kAscending;
    for (std::size_t i = 1; i < file.key_count; ++i)
      if (key_at(file, i - 1) >= key_at(file, i)) {
        order = File::kBroken;
        break;
      }
    file.order.value.store(order, std::memory_order_relaxed);
  }
  return order == File::kAscending;
}

const VolumeNameFilter::File* VolumeNameFilter::find(std::string_view path, bool packed,
                                                     const FileIdentity& identity) const {
  const auto found = index_.find(Name{path, packed});
  if (found == index_.end()) return nullptr;
  const File& file = files_[found->second];
  if (!file.identity.same_file_state(identity) || !keys_in_order(file)) return nullptr;
  return &file;
}

bool VolumeNameFilter::knows(std::string_view path, bool packed, const FileIdentity& identity) const {
  return find(path, packed, identity) != nullptr;
}

bool VolumeNameFilter::may_hold(std::string_view path, bool packed, const FileIdentity& identity,
                                std::string_view name) const {
  const File* file = find(path, packed, identity);
  if (file == nullptr) return true;
  const std::uint32_t key = name_key(name);
  std::size_t low = 0;
  std::size_t high = file->key_count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (key_at(*file, mid) < key) low = mid + 1;
    else high = mid;
  }
  return low < file->key_count && key_at(*file, low) == key;
}

void VolumeNameFilter::record(std::string_view path, bool packed, const FileIdentity& identity,
                              std::vector<std::uint32_t> keys) {
  if (path.size() > kMaxPath || path.find('\0') != std::string_view::npos) return;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  File file;
  file.own_path = std::string(path);
  file.packed = packed;
  file.identity = identity;
  file.key_count = static_cast<std::uint32_t>(keys.size());
  file.own_keys = std::move(keys);
  const auto found = index_.find(Name{path, packed});
  std::size_t at = files_.size();
  if (found != index_.end()) {
    at = found->second;
    index_.erase(found);
    files_[at] = std::move(file);
  } else {
    files_.push_back(std::move(file));
  }
  File& placed = files_[at];
  placed.path = placed.own_path;
  index_.emplace(Name{placed.path, packed}, at);
  changed_ = true;
}

std::vector<std::uint8_t> VolumeNameFilter::bytes() {
  // A stored file whose keys are out of order is left out: it is unknown.
  const auto sound = static_cast<std::size_t>(std::count_if(files_.begin(), files_.end(), keys_in_order));
  Writer w;
  w.bytes(kMagic, kMagicSize);
  w.number(sound, 4);
  for (const File& f : files_) {
    if (!keys_in_order(f)) continue;
    w.number(f.path.size(), 2);
    w.bytes(f.path.data(), f.path.size());
    w.number(f.packed ? 1 : 0, 1);
    const FileIdentity& id = f.identity;
    for (const std::uint64_t v : {id.device, id.inode, static_cast<std::uint64_t>(id.size),
                                  static_cast<std::uint64_t>(id.modified_sec), static_cast<std::uint64_t>(id.modified_nsec),
                                  static_cast<std::uint64_t>(id.changed_sec), static_cast<std::uint64_t>(id.changed_nsec)})
      w.number(v, 8);
    w.number(f.key_count, 4);
    for (std::size_t k = 0; k < f.key_count; ++k) w.number(key_at(f, k), 4);
  }
  changed_ = false;
  return std::move(w.out);
}

bool VolumeNameFilter::load(std::span<const std::uint8_t> stored) {
  auto copy = std::make_unique_for_overwrite<std::uint8_t[]>(stored.size());
  if (!stored.empty()) std::memcpy(copy.get(), stored.data(), stored.size());
  return load(std::move(copy), stored.size());
}

bool VolumeNameFilter::load(std::unique_ptr<std::uint8_t[]> stored, std::size_t size) {
  files_.clear();
  index_.clear();
  changed_ = false;
  stored_ = std::move(stored);
  if (walk(std::span<const std::uint8_t>(stored_.get(), stored_ ? size : 0))) return true;
  files_.clear();
  index_.clear();
  stored_.reset();
  return false;
}

bool VolumeNameFilter::walk(std::span<const std::uint8_t> stored) {
  Reader r(stored);
  const auto magic = r.bytes(kMagicSize);
  const auto count = r.number(4);
  if (!magic || std::memcmp(magic->data(), kMagic, kMagicSize) != 0 || !count || *count > kMaxFiles) return false;
  // Each file takes at least its fixed fields: a count beyond that is false.
  if (!r.has(*count * kFixedFileBytes)) return false;
  index_.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto length = r.number(2);
    const auto path = length && *length <= kMaxPath ? r.bytes(*length) : std::nullopt;
    const auto packed = r.number(1);
    std::optional<std::uint64_t> v[7];
    for (auto& x : v) x = r.number(8);
    const auto keys = r.number(4);
    const auto key_bytes = keys ? r.bytes(*keys * 4) : std::nullopt;
    if (!path || !packed || *packed > 1 || !std::all_of(std::begin(v), std::end(v), [](auto& x) { return x.has_value(); }) ||
        !key_bytes)
      return false;
    File& f = files_.emplace_back();
    f.path = std::string_view(reinterpret_cast<const char*>(path->data()), path->size());
    if (f.path.find('\0') != std::string_view::npos) return false;
    f.packed = *packed == 1;
    f.identity = {.device = *v[0],
                  .inode = *v[1],
                  .size = static_cast<std::int64_t>(*v[2]),
                  .modified_sec = static_cast<std::int64_t>(*v[3]),
                  .modified_nsec = static_cast<std::int64_t>(*v[4]),
                  .changed_sec = static_cast<std::int64_t>(*v[5]),
                  .changed_nsec = static_cast<std::int64_t>(*v[6])};
    f.stored_keys = key_bytes->data();
    f.key_count = static_cast<std::uint32_t>(*keys);
    if (!index_.emplace(Name{f.path, f.packed}, files_.size() - 1).second) return false;
  }
  return r.at_end();
}

}  // namespace lumo
