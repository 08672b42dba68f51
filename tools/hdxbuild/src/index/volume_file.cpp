#include "index/volume_file.h"

#include <algorithm>

#include "hdx/library.h"
#include "hdx/lz.h"
#include "packed_writer.h"

namespace hdx {

namespace {

constexpr std::size_t kCachedChunks = 8;  // documents are read in file order: a few suffice

std::uint32_t le32(const std::uint8_t* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

}  // namespace

VolumeFile::VolumeFile(const std::filesystem::path& path, bool packed)
    : name_(path.string()), in_(path, std::ios::binary), packed_(packed) {
  if (!in_) throw BuildError(name_ + ": cannot be read");
  in_.seekg(0, std::ios::end);
  file_size_ = static_cast<std::uint64_t>(in_.tellg());
  if (!packed_) {
    size_ = file_size_;
    return;
  }
  const auto fail = [&](const std::string& what) { throw BuildError(name_ + ": damaged packed volume: " + what); };
  std::uint8_t head[4];
  if (file_size_ < 4) fail("too short");
  read_file(0, 4, head);
  const std::uint32_t first = le32(head);
  if (first < 8 || first % 4 != 0 || first > file_size_) fail("bad chunk table");
  std::vector<std::uint8_t> table(first);
  read_file(0, first, table.data());
  for (std::size_t i = 0; i < first / 4; ++i) table_.push_back(le32(table.data() + 4 * i));
  for (std::size_t k = 0; k + 1 < table_.size(); ++k)
    if (table_[k] < first || table_[k + 1] < table_[k] + kChunkHeader || table_[k + 1] > file_size_ ||
        table_[k + 1] - table_[k] > kChunkBuffer)
      fail("bad chunk table entry " + std::to_string(k));
  const std::size_t chunks = table_.size() - 1;
  std::uint8_t last[kChunkHeader];
  read_file(table_[chunks - 1], kChunkHeader, last);
  size_ = std::uint64_t{chunks - 1} * kChunkSize + std::min<std::size_t>(le16(last + 10), kChunkSize);
}

void VolumeFile::read_file(std::uint64_t pos, std::size_t n, std::uint8_t* to) {
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(pos));
  in_.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
  if (static_cast<std::size_t>(in_.gcount()) != n) throw BuildError(name_ + ": read error");
}

const std::vector<std::uint8_t>& VolumeFile::chunk(std::size_t k) {
  for (std::size_t i = cache_.size(); i-- > 0;)
    if (cache_[i].first == k) return cache_[i].second;
  const std::string where = name_ + ": damaged packed volume: chunk " + std::to_string(k) + ": ";
  const std::uint32_t pos = table_[k], end = table_[k + 1];
  std::vector<std::uint8_t> record(end - pos);
  read_file(pos, record.size(), record.data());
  if (le32(record.data()) != pos || le16(record.data() + 4) != end - pos || le32(record.data() + 6) != k * kChunkSize)
    throw BuildError(where + "record header does not match");
  const std::uint16_t length = le16(record.data() + 10);
  auto data = lz_decompress(std::span(record).subspan(kChunkHeader));
  if (!data || data->size() != length || length > kChunkSize || (k + 2 < table_.size() && length != kChunkSize))
    throw BuildError(where + "data does not decode to its length");
  if (cache_.size() == kCachedChunks) cache_.erase(cache_.begin());
  cache_.emplace_back(k, std::move(*data));
  return cache_.back().second;
}

std::span<const std::uint8_t> VolumeFile::read(std::uint64_t pos, std::size_t n) {
  if (pos >= size_) return {};
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos));
  out_.resize(n);
  if (!packed_) {
    read_file(pos, n, out_.data());
    return out_;
  }
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = pos + done;
    const auto& c = chunk(static_cast<std::size_t>(at / kChunkSize));
    const std::size_t from = static_cast<std::size_t>(at % kChunkSize);
    if (from >= c.size()) throw BuildError(name_ + ": damaged packed volume: a chunk is short");
    const std::size_t take = std::min(n - done, c.size() - from);
    std::copy_n(c.begin() + static_cast<std::ptrdiff_t>(from), take, out_.begin() + static_cast<std::ptrdiff_t>(done));
    done += take;
  }
  return out_;
}

}  // namespace hdx
