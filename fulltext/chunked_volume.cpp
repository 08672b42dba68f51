/*
 * Serves byte ranges of a volume that is either plain or cut into separately encoded chunks.
 * open() has to come first: it sets the size and, for a packed volume, loads and checks the chunk
 * table that chunk() relies on. read() splits a request at chunk boundaries and copies from the
 * decoded chunks that chunk() caches. Damage ends in the exception thrown by fail().
 */
#include "fulltext/chunked_volume.h"

#include <algorithm>
#include <stdexcept>

namespace fulltext {

namespace {

std::uint32_t le32(const std::uint8_t* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

}  // namespace

void ChunkedVolume::fail(const std::string& what) const { throw std::runtime_error(name_ + ": " + what); }

void ChunkedVolume::open(std::uint64_t file_size) {
  if (!packed_) {
    size_ = file_size;
    return;
  }
  std::uint8_t head[4];
  if (file_size < 8) fail("damaged packed volume: too short");
  read_file(0, head);
  const std::uint32_t first = le32(head);
  // The first entry is both chunk 0's position and the table's length in bytes: 12 means three
  // entries, so two chunks, the last entry marking where the data ends.
  if (first < 8 || first % 4 != 0 || first > file_size) fail("damaged packed volume: bad chunk table");
  std::vector<std::uint8_t> table(first);
  read_file(0, table);
  for (std::size_t i = 0; i < first / 4; ++i) table_.push_back(le32(table.data() + 4 * i));
  for (std::size_t k = 0; k + 1 < table_.size(); ++k)
    if (table_[k] < first || table_[k + 1] < table_[k] + kRecordHeader || table_[k + 1] > file_size ||
        table_[k + 1] - table_[k] > kRecordLimit)
      fail("damaged packed volume: bad chunk table entry " + std::to_string(k));
  const std::size_t chunks = table_.size() - 1;
  std::uint8_t last[kRecordHeader];
  read_file(table_[chunks - 1], last);
  // Only the last chunk may be short, so its header alone settles the size; chunk() holds the
  // others to full length.
  size_ = std::uint64_t{chunks - 1} * kChunkSize + std::min<std::uint64_t>(le16(last + 10), kChunkSize);
}

const std::vector<std::uint8_t>& ChunkedVolume::chunk(std::size_t k) {
  for (std::size_t i = cache_.size(); i-- > 0;)
    if (cache_[i].first == k) return cache_[i].second;
  const std::uint32_t pos = table_[k], end = table_[k + 1];
  std::vector<std::uint8_t> record(end - pos);
  read_file(pos, record);
  const std::string where = "damaged packed volume: chunk " + std::to_string(k);
  if (le32(record.data()) != pos || le16(record.data() + 4) != end - pos ||
      le32(record.data() + 6) != k * std::uint64_t{kChunkSize})
    fail(where + ": its record header does not match");
  const std::uint16_t length = le16(record.data() + 10);
  std::vector<std::uint8_t> data(kChunkSize);
  const auto decoded = decode(std::span(record).subspan(kRecordHeader), data);
  // With three table entries, k = 0 must be full and k = 1 may be short.
  if (!decoded || *decoded != length || length > kChunkSize || (k + 2 < table_.size() && length != kChunkSize))
    fail(where + ": its data does not decode to its length");
  data.resize(*decoded);
  // The oldest loaded chunk goes first, and a hit does not renew it. Even with a limit of 0 the
  // newest chunk stays, as the returned reference needs it until the next miss.
  if (cache_.size() >= cached_chunks_ && !cache_.empty()) cache_.erase(cache_.begin());
  cache_.emplace_back(k, std::move(data));
  return cache_.back().second;
}

std::span<const std::uint8_t> ChunkedVolume::read(std::uint64_t pos, std::size_t n) {
  if (pos >= size_) return {};
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos));
  // The result is a view of out_, valid only until the next read().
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

}  // namespace fulltext
