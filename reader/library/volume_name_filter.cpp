/*
 * Tells whether a volume file may hold a name without opening it, answering yes when in doubt.
 * Files read from the record live in files_ with their pairs left on disk; files recorded in this
 * run live in own_ with their keys in memory and take precedence. load reads the head, holders
 * gathers one name's pairs, may_hold tests file after file against them, and bytes merges both
 * sets into a new stored form. load and bytes renumber the files, so a Holders from before either
 * must not be used after it.
 */
#include "reader/library/volume_name_filter.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/ascii.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

constexpr char kMagic[] = "LUMONAM2";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
// 28 bytes: 8 of magic, three 32-bit numbers and a 64-bit checksum. The offsets in bytes() and
// take_header() count on this order.
constexpr std::size_t kHeaderSize = kMagicSize + 3 * 4 + 8;
constexpr std::size_t kBlockPairs = 256;
constexpr std::size_t kPairBytes = 8;
// Bounds of a stored form that can be ours.
constexpr std::size_t kMaxPath = 4096;
constexpr std::uint32_t kMaxFiles = 1u << 20;
constexpr std::uint64_t kMaxPairs = 1u << 26;
// Caps what load allocates for the head at 64 MiB, whatever a damaged header claims.
constexpr std::uint64_t kMaxHead = 64u << 20;
// A file's fields besides its path: lengths, kind, identity, pairs.
constexpr std::size_t kFixedFileBytes = 2 + 1 + 7 * 8 + 4;

// Builds little-endian output by appending: number(0x0102, 2) adds the bytes 02 01. put32 instead
// overwrites four bytes that must already be there.
class Writer {
 public:
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void number(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> out;
};

// Reads little-endian numbers in order. A read past the end returns nothing and leaves the
// position where it was, so a caller may make several reads and test them together afterwards.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  // at_ never passes the size, so this subtraction cannot wrap, as at_ + n could for a huge n.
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

// A checksum of stored bytes, eight at a time: a record damaged anywhere
// reads as damaged rather than as a record that lacks some name.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  // The length goes into the seed because the tail is padded with zeros: three bytes, and the same
  // three followed by a zero byte, have equal tails and differ only here.
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ bytes.size();
  std::size_t i = 0;
  const auto mix = [&h](std::uint64_t word) {
    h ^= word;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  };
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k) tail |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
  mix(tail);
  return h;
}

bool pair_less(std::uint32_t key_a, std::uint32_t file_a, std::uint32_t key_b, std::uint32_t file_b) {
  return key_a < key_b || (key_a == key_b && file_a < file_b);
}

}  // namespace

std::uint32_t VolumeNameFilter::name_key(std::string_view name) {
  // FNV-1a over the lowered bytes. Different names can share a key, so a matching key means only
  // that the file may hold the name.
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

FileIdentity VolumeNameFilter::stored_identity(const StoredFile& file) {
  std::uint64_t v[7];
  for (std::size_t i = 0; i < 7; ++i)
    v[i] = get_le32(file.identity + 8 * i) | static_cast<std::uint64_t>(get_le32(file.identity + 8 * i + 4)) << 32;
  return {.device = v[0],
          .inode = v[1],
          .size = static_cast<std::int64_t>(v[2]),
          .modified_sec = static_cast<std::int64_t>(v[3]),
          .modified_nsec = static_cast<std::int64_t>(v[4]),
          .changed_sec = static_cast<std::int64_t>(v[5]),
          .changed_nsec = static_cast<std::int64_t>(v[6])};
}

const VolumeNameFilter::File* VolumeNameFilter::own(std::string_view path, bool packed) const {
  if (own_index_.empty()) return nullptr;
  const auto found = own_index_.find(Name{path, packed});
  return found == own_index_.end() ? nullptr : found->second;
}

// Probes from the hashed slot to the first empty one. The loop ends because walk_head leaves at
// least half of the slots empty. A superseded file counts as absent but keeps its slot, so that
// probes for other files still pass over it.
std::int64_t VolumeNameFilter::stored(std::string_view path, bool packed) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = NameHash()(Name{path, packed}) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) return -1;
    const StoredFile& f = files_[slots_[slot] - 1];
    if (f.packed == packed && f.path == path) return f.superseded ? -1 : slots_[slot] - 1;
  }
}

bool VolumeNameFilter::knows(std::string_view path, bool packed, const FileIdentity& identity) const {
  // An entry of this run decides alone: if its state differs, the stored one is not consulted.
  if (const File* f = own(path, packed)) return f->identity.same_file_state(identity);
  const std::int64_t number = stored(path, packed);
  return number >= 0 && stored_identity(files_[static_cast<std::size_t>(number)]).same_file_state(identity);
}

std::optional<std::vector<VolumeNameFilter::Pair>> VolumeNameFilter::read_pairs(std::uint64_t first,
                                                                              std::uint64_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count * kPairBytes));
  const std::uint64_t at = pairs_at_ + first * kPairBytes;
  if (!written_.empty()) {
    if (at + bytes.size() > written_.size()) return std::nullopt;
    std::memcpy(bytes.data(), written_.data() + at, bytes.size());
  } else if (!record_.is_open() || !record_.seek(static_cast<std::int64_t>(at)) || record_.read(bytes) != bytes.size()) {
    return std::nullopt;
  }
  // Whole blocks are read, each checked against its sum.
  if (first % kBlockPairs != 0) return std::nullopt;
  for (std::size_t at_pair = 0; at_pair < bytes.size() / kPairBytes; at_pair += kBlockPairs) {
    const std::size_t n = std::min<std::size_t>(kBlockPairs, bytes.size() / kPairBytes - at_pair);
    const auto block = static_cast<std::size_t>((first + at_pair) / kBlockPairs);
    if (checksum(std::span<const std::uint8_t>(bytes).subspan(at_pair * kPairBytes, n * kPairBytes)) != block_sums_[block])
      return std::nullopt;
  }
  std::vector<Pair> pairs(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {get_le32(&bytes[i * kPairBytes]), get_le32(&bytes[i * kPairBytes + 4])};
    if (pairs[i].file >= stored_files_) return std::nullopt;
    // Pairs out of order would make a held name look absent.
    if (i != 0 && !pair_less(pairs[i - 1].key, pairs[i - 1].file, pairs[i].key, pairs[i].file)) return std::nullopt;
    // A block's first key must equal its fence, since holders() chooses blocks by their fences
    // alone.
    if ((first + i) % kBlockPairs == 0 && pairs[i].key != fences_[static_cast<std::size_t>((first + i) / kBlockPairs)])
      return std::nullopt;
  }
  return pairs;
}

VolumeNameFilter::Holders VolumeNameFilter::holders(std::string_view name) {
  Holders h;
  h.key = name_key(name);
  if (files_.empty()) {
    h.known = true;
    return h;
  }
  // The key's pairs begin in the last block whose fence is below the key,
  // and run on through the blocks whose fences are the key.
  const auto above = std::lower_bound(fences_.begin(), fences_.end(), h.key);
  // With fences 10, 40, 40, 70 and key 40, above is index 1, from steps back to 0 and to becomes
  // 3, so pairs 0 to 767 are read. Block 0 counts because it starts at 10 and may end in 40s. For
  // key 5 both from and to are 0 and nothing is read.
  std::size_t from = static_cast<std::size_t>(above - fences_.begin());
  if (from != 0) --from;
  const auto to = static_cast<std::size_t>(std::upper_bound(above, fences_.end(), h.key) - fences_.begin());
  const std::uint64_t first = static_cast<std::uint64_t>(from) * kBlockPairs;
  const std::uint64_t last = std::min<std::uint64_t>(stored_pairs_, static_cast<std::uint64_t>(to) * kBlockPairs);
  if (first >= last) {  // every fence above the key: no pair has it
    h.known = true;
    return h;
  }
  const auto pairs = read_pairs(first, last - first);
  if (!pairs) return h;  // unknown: every file of the record may hold it
  // The blocks hold other keys too. Pairs ascend strictly, so the numbers collected ascend without
  // repeats, as the binary search in may_hold needs.
  for (const Pair& p : *pairs)
    if (p.key == h.key) h.files.push_back(p.file);
  h.known = true;
  return h;
}

// A file recorded in this run is tested against its own keys and needs only holders.key, so a
// failed read of the record does not affect it.
bool VolumeNameFilter::may_hold(const Holders& holders, std::string_view path, bool packed,
                                const FileIdentity& identity) const {
  if (const File* f = own(path, packed))
    return !f->identity.same_file_state(identity) || std::binary_search(f->keys.begin(), f->keys.end(), holders.key);
  const std::int64_t number = stored(path, packed);
  if (number < 0 || !stored_identity(files_[static_cast<std::size_t>(number)]).same_file_state(identity)) return true;
  return !holders.known ||
         std::binary_search(holders.files.begin(), holders.files.end(), static_cast<std::uint32_t>(number));
}

void VolumeNameFilter::record(std::string_view path, bool packed, const FileIdentity& identity,
                              std::vector<std::uint32_t> keys) {
  // walk_head refuses such a path and the whole record with it, so the file is left unrecorded.
  if (path.size() > kMaxPath || path.find('\0') != std::string_view::npos) return;
  // Sorted for the binary search in may_hold; repeats must go because read_pairs rejects two equal
  // pairs.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto file = std::make_unique<File>();
  file->path = std::string(path);
  file->packed = packed;
  file->identity = identity;
  file->keys = std::move(keys);
  // Marked, not removed, because pairs and slots_ refer to stored files by position.
  if (const std::int64_t number = stored(path, packed); number >= 0) files_[static_cast<std::size_t>(number)].superseded = true;
  if (const auto found = own_index_.find(Name{path, packed}); found != own_index_.end()) {
    found->second->superseded = true;
    // Erased first, because emplace would leave an existing entry in place. The old File stays in
    // own_, marked, until forget().
    own_index_.erase(found);
  }
  // The key views the path inside the File on the heap, which stays put when own_ grows; the
  // caller's path need not last that long.
  own_index_.emplace(Name{file->path, packed}, file.get());
  own_.push_back(std::move(file));
  changed_ = true;
}

std::vector<std::uint8_t> VolumeNameFilter::bytes() {
  // Every pair of the files read from the record, if all read back sound.
  std::vector<Pair> stored;
  bool keep_stored = !files_.empty();
  if (keep_stored) {
    auto pairs = read_pairs(0, stored_pairs_);
    keep_stored = pairs.has_value();
    if (pairs) {
      std::vector<std::uint32_t> counts(files_.size(), 0);
      for (const Pair& p : *pairs) ++counts[p.file];
      // A file with fewer pairs than its count in the head would seem to lack names, so a single
      // mismatch drops all the stored files.
      for (std::size_t i = 0; i < files_.size(); ++i) keep_stored = keep_stored && counts[i] == files_[i].pairs;
      stored = std::move(*pairs);
    }
  }
  // The files written, numbered anew; those recorded again are left out.
  struct Written {
    std::string_view path;
    bool packed;
    FileIdentity identity;
  };
  std::vector<Written> written;
  // kMaxFiles marks a file that is not written; real numbers are below it. If file 1 of 0, 1 and 2
  // is superseded, old 0 and 2 become 0 and 1, and this run's files follow from 2. When the stored
  // files are dropped, the mark stays on all of them and their pairs are filtered out below.
  std::vector<std::uint32_t> renumbered(files_.size(), kMaxFiles);
  if (keep_stored)
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (!files_[i].superseded) {
        renumbered[i] = static_cast<std::uint32_t>(written.size());
        written.push_back({files_[i].path, files_[i].packed, stored_identity(files_[i])});
      }
  std::vector<Pair> pairs;
  for (const Pair& p : stored)
    if (renumbered[p.file] != kMaxFiles) pairs.push_back({p.key, renumbered[p.file]});
  for (const auto& f : own_) {
    if (f->superseded) continue;
    const auto number = static_cast<std::uint32_t>(written.size());
    written.push_back({f->path, f->packed, f->identity});
    for (const std::uint32_t k : f->keys) pairs.push_back({k, number});
  }
  // The pairs of this run were appended file by file, so the whole list is put into the order that
  // read_pairs insists on.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return pair_less(a.key, a.file, b.key, b.file); });
  std::vector<std::uint32_t> counts(written.size(), 0);
  for (const Pair& p : pairs) ++counts[p.file];

  Writer w;
  w.bytes(kMagic, kMagicSize);
  w.number(written.size(), 4);
  w.number(pairs.size(), 4);
  w.number(0, 4);  // where the pairs begin, filled in below
  w.number(0, 8);  // the head's checksum, likewise
  for (std::size_t i = 0; i < written.size(); ++i) {
    const Written& f = written[i];
    w.number(f.path.size(), 2);
    w.bytes(f.path.data(), f.path.size());
    w.number(f.packed ? 1 : 0, 1);
    const FileIdentity& id = f.identity;
    for (const std::uint64_t v : {id.device, id.inode, static_cast<std::uint64_t>(id.size),
                                  static_cast<std::uint64_t>(id.modified_sec), static_cast<std::uint64_t>(id.modified_nsec),
                                  static_cast<std::uint64_t>(id.changed_sec), static_cast<std::uint64_t>(id.changed_nsec)})
      w.number(v, 8);
    w.number(counts[i], 4);
  }
  // Kept apart because the checksums of the pairs are written before the pairs themselves.
  Writer pair_bytes;
  pair_bytes.out.reserve(pairs.size() * kPairBytes);
  for (const Pair& p : pairs) {
    pair_bytes.number(p.key, 4);
    pair_bytes.number(p.file, 4);
  }
  // One key for each started block: 600 pairs give the keys of pairs 0, 256 and 512, and the last
  // block has 88 pairs.
  for (std::size_t i = 0; i < pairs.size(); i += kBlockPairs) w.number(pairs[i].key, 4);
  for (std::size_t i = 0; i < pairs.size(); i += kBlockPairs) {
    const std::size_t n = std::min(kBlockPairs, pairs.size() - i);
    w.number(checksum(std::span<const std::uint8_t>(pair_bytes.out).subspan(i * kPairBytes, n * kPairBytes)), 8);
  }
  // w.out holds just the head at this point, so its size is where the pairs begin; this must come
  // after the fences and sums and before the pairs are appended.
  w.put32(kMagicSize + 8, static_cast<std::uint32_t>(w.out.size()));
  const std::uint64_t head_sum = checksum(std::span<const std::uint8_t>(w.out).subspan(kHeaderSize));
  for (int i = 0; i < 8; ++i) w.out[kMagicSize + 12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(head_sum >> (8 * i));
  w.bytes(pair_bytes.out.data(), pair_bytes.out.size());
  // From now on the filter reads what it wrote, whatever becomes of the file.
  std::vector<std::uint8_t> out = w.out;
  // The new form must be complete before this: the entries of written view paths in own_ and in
  // the old head, which forget() releases.
  forget();
  written_ = std::move(w.out);
  // The new form passes the same checks as a loaded record, and files_ ends up viewing written_.
  if (!take_header(written_.size(), std::span<const std::uint8_t>(written_).first(kHeaderSize)) ||
      !walk_head(std::span<const std::uint8_t>(written_).subspan(kHeaderSize, pairs_at_ - kHeaderSize)))
    forget();
  return out;
}

// Clears everything together because files_ views bytes in head_ or written_, and own_index_ views
// paths in own_. Resetting changed_ here serves load() and bytes() alike.
void VolumeNameFilter::forget() {
  record_.close();
  written_.clear();
  head_.reset();
  stored_files_ = 0;
  stored_pairs_ = 0;
  pairs_at_ = 0;
  fences_.clear();
  block_sums_.clear();
  head_sum_ = 0;
  files_.clear();
  slots_.clear();
  own_.clear();
  own_index_.clear();
  changed_ = false;
}

// The members are set before they are checked, so on false the caller has to call forget(). The
// size must match exactly: 3 pairs starting at 200 need a file of 224 bytes.
bool VolumeNameFilter::take_header(std::uint64_t size, std::span<const std::uint8_t> header) {
  if (header.size() != kHeaderSize || std::memcmp(header.data(), kMagic, kMagicSize) != 0) return false;
  stored_files_ = get_le32(header.data() + kMagicSize);
  stored_pairs_ = get_le32(header.data() + kMagicSize + 4);
  pairs_at_ = get_le32(header.data() + kMagicSize + 8);
  head_sum_ = get_le32(header.data() + kMagicSize + 12) | static_cast<std::uint64_t>(get_le32(header.data() + kMagicSize + 16)) << 32;
  return stored_files_ <= kMaxFiles && stored_pairs_ <= kMaxPairs && pairs_at_ >= kHeaderSize && pairs_at_ <= kMaxHead &&
         size == pairs_at_ + stored_pairs_ * kPairBytes;
}

bool VolumeNameFilter::load(InputFile file) {
  forget();
  record_ = std::move(file);
  std::uint8_t header[kHeaderSize];
  const std::int64_t size = record_.size();
  bool sound = size >= static_cast<std::int64_t>(kHeaderSize) && record_.seek(0) &&
               record_.read(std::span<std::uint8_t>(header, kHeaderSize)) == kHeaderSize &&
               take_header(static_cast<std::uint64_t>(size), std::span<const std::uint8_t>(header, kHeaderSize));
  if (sound) {
    const auto head_size = static_cast<std::size_t>(pairs_at_ - kHeaderSize);
    head_ = std::make_unique_for_overwrite<std::uint8_t[]>(head_size);
    // No seek is needed: reading the header left the file at the head's first byte.
    sound = record_.read(std::span<std::uint8_t>(head_.get(), head_size)) == head_size &&
            walk_head(std::span<const std::uint8_t>(head_.get(), head_size));
  }
  if (!sound) forget();
  return sound;
}

// The bytes of head must stay in place as long as files_ is in use, since paths and identities are
// views into them. A false return can leave members half filled, and both callers then call
// forget().
bool VolumeNameFilter::walk_head(std::span<const std::uint8_t> head) {
  if (checksum(head) != head_sum_) return false;
  Reader r(head);
  // Each file takes at least its fixed fields: a count beyond that is false.
  if (!r.has(static_cast<std::size_t>(stored_files_) * kFixedFileBytes)) return false;
  files_.resize(stored_files_);
  std::uint64_t pairs = 0;
  for (StoredFile& f : files_) {
    const auto length = r.number(2);
    const auto path = length && *length <= kMaxPath ? r.bytes(*length) : std::nullopt;
    const auto packed = r.number(1);
    const auto identity = r.bytes(7 * 8);
    const auto count = r.number(4);
    if (!path || !packed || *packed > 1 || !identity || !count) return false;
    f.path = std::string_view(reinterpret_cast<const char*>(path->data()), path->size());
    if (f.path.find('\0') != std::string_view::npos) return false;
    f.packed = *packed == 1;
    f.identity = identity->data();
    f.pairs = static_cast<std::uint32_t>(*count);
    pairs += *count;
  }
  // At least twice as many slots as files, and no fewer than 16: 8 files give 16 slots, 20 files
  // give 64.
  std::size_t slots = 16;
  while (slots < 2 * files_.size()) slots *= 2;
  slots_.assign(slots, 0);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    // stored() searches the table while it is being filled, so it sees just the files placed
    // before this one.
    if (stored(files_[i].path, files_[i].packed) >= 0) return false;  // a file twice
    std::size_t slot = NameHash()(Name{files_[i].path, files_[i].packed}) & (slots - 1);
    while (slots_[slot] != 0) slot = (slot + 1) & (slots - 1);
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
  // The files' counts must add up to the pair count in the header, which the head's checksum does
  // not cover.
  if (pairs != stored_pairs_) return false;
  const std::size_t blocks = static_cast<std::size_t>((stored_pairs_ + kBlockPairs - 1) / kBlockPairs);
  fences_.resize(blocks);
  for (std::uint32_t& fence : fences_) {
    const auto key = r.number(4);
    if (!key) return false;
    fence = static_cast<std::uint32_t>(*key);
  }
  block_sums_.resize(blocks);
  for (std::uint64_t& sum : block_sums_) {
    const auto value = r.number(8);
    if (!value) return false;
    sum = *value;
  }
  // Fences out of order could point a key away from its pairs.
  return std::is_sorted(fences_.begin(), fences_.end()) && r.at_end();
}

}  // namespace lumo
