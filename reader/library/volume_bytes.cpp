#include "reader/library/volume_bytes.h"

#include <algorithm>
#include <stdexcept>

#include "reader/library/file_layer.h"
#include "reader/library/lz_decoder.h"
#include "reader/service/byte_order.h"

namespace lumo {

namespace {

constexpr std::size_t kCachedChunks = 4;  // documents are read in file order: a few suffice

}  // namespace

VolumeBytes::VolumeBytes(InputFile file, std::string name, bool packed)
    : file_(std::move(file)), name_(std::move(name)), packed_(packed) {
  const std::int64_t size = file_.size();
  if (size < 0) fail("cannot be read");
  file_size_ = static_cast<std::uint64_t>(size);
  if (!packed_) {
    size_ = file_size_;
    return;
  }
  std::uint8_t head[4];
  if (file_size_ < 8) fail("damaged packed volume: too short");
  read_file(0, head);
  const std::uint32_t first = get_le32(head);
  if (first < 8 || first % 4 != 0 || first > file_size_) fail("damaged packed volume: bad chunk table");
  std::vector<std::uint8_t> table(first);
  read_file(0, table);
  for (std::size_t i = 0; i < first / 4; ++i) table_.push_back(get_le32(table.data() + 4 * i));
  for (std::size_t k = 0; k + 1 < table_.size(); ++k)
    if (table_[k] < first || table_[k + 1] < table_[k] + kChunkHeaderSize || table_[k + 1] > file_size_ ||
        table_[k + 1] - table_[k] > kChunkBufferSize)
      fail("damaged packed volume: bad chunk table entry " + std::to_string(k));
  const std::size_t chunks = table_.size() - 1;
  std::uint8_t last[kChunkHeaderSize];
  read_file(table_[chunks - 1], last);
  size_ = std::uint64_t{chunks - 1} * kChunkSize + std::min<std::uint64_t>(get_le16(last + 10), kChunkSize);
}

void VolumeBytes::fail(const std::string& what) const { throw std::runtime_error(name_ + ": " + what); }

void VolumeBytes::read_file(std::uint64_t pos, std::span<std::uint8_t> to) {
  if (!file_.seek(static_cast<std::int64_t>(pos)) || file_.read(to) != to.size()) fail("read error");
}

const std::vector<std::uint8_t>& VolumeBytes::chunk(std::size_t k) {
  for (std::size_t i = cache_.size(); i-- > 0;)
    if (cache_[i].first == k) return cache_[i].second;
  const std::uint32_t pos = table_[k], end = table_[k + 1];
  std::vector<std::uint8_t> record(end - pos);
  read_file(pos, record);
  const std::string where = "damaged packed volume: chunk " + std::to_string(k);
  if (get_le32(record.data()) != pos || get_le16(record.data() + 4) != end - pos ||
      get_le32(record.data() + 6) != k * static_cast<std::uint64_t>(kChunkSize))
    fail(where + ": its record header does not match");
  const std::uint16_t length = get_le16(record.data() + 10);
  std::vector<std::uint8_t> data(kChunkSize);
  const auto decoded = lz_decode(std::span(record).subspan(kChunkHeaderSize), data);
  if (!decoded || *decoded != length || (k + 2 < table_.size() && length != kChunkSize))
    fail(where + ": its data does not decode to its length");
  data.resize(*decoded);
  if (cache_.size() == kCachedChunks) cache_.erase(cache_.begin());
  cache_.emplace_back(k, std::move(data));
  return cache_.back().second;
}

std::span<const std::uint8_t> VolumeBytes::read(std::uint64_t pos, std::size_t n) {
  if (pos >= size_) return {};
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos));
  out_.resize(n);
  if (!packed_) {
    read_file(pos, out_);
    return out_;
  }
  for (std::size_t done = 0; done < n;) {
    const std::uint64_t at = pos + done;
    const auto& c = chunk(static_cast<std::size_t>(at / kChunkSize));
    const auto from = static_cast<std::size_t>(at % kChunkSize);
    if (from >= c.size()) fail("damaged packed volume: a chunk is short");
    const std::size_t take = std::min(n - done, c.size() - from);
    std::copy_n(c.begin() + static_cast<std::ptrdiff_t>(from), take, out_.begin() + static_cast<std::ptrdiff_t>(done));
    done += take;
  }
  return out_;
}

}  // namespace lumo
