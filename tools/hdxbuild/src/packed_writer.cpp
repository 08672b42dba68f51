/*
 * Builds a packed container from logical bytes that arrive in pieces of any size. Bytes gather
 * until a batch of whole chunks is full, the batch is compressed on several threads, and the
 * records are kept in chunk order with their headers blank. Finishing compresses the remainder,
 * then fills in the chunk table and headers, since positions depend on the final number of chunks.
 */
#include "packed_writer.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "hdx/library.h"
#include "hdx/lz.h"

namespace hdx {
namespace {

// Chunks compressed per thread and batch: enough to keep every core busy
// between batches, few enough that a batch's logical bytes stay small.
constexpr std::size_t kChunksPerThread = 32;

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
unsigned thread_count() { return std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16); }

void put_le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

}  // namespace

PackedVolumeWriter::PackedVolumeWriter(std::string name, std::size_t batch_chunks)
    : name_(std::move(name)),
      batch_((batch_chunks != 0 ? batch_chunks : kChunksPerThread * thread_count()) * kChunkSize) {}

// Hands compress full batches only, so a short chunk can arise nowhere but in the remainder left
// for finish_pieces. Were one to appear earlier, the logical positions k * kChunkSize would be
// wrong for the chunks after it.
void PackedVolumeWriter::append(std::span<const uint8_t> logical) {
  while (!logical.empty()) {
    if (pending_.empty() && logical.size() >= batch_) {  // whole batches need no copy
      compress(logical.first(batch_));
      logical = logical.subspan(batch_);
      continue;
    }
    pending_.reserve(batch_);
    const std::size_t take = std::min(logical.size(), batch_ - pending_.size());
    pending_.insert(pending_.end(), logical.begin(), logical.begin() + std::ptrdiff_t(take));
    logical = logical.subspan(take);
    if (pending_.size() == batch_) {
      compress(pending_);
      pending_.clear();
    }
  }
}

void PackedVolumeWriter::compress(std::span<const uint8_t> logical) {
  // Rounded up: one byte more than a whole chunk makes two chunks.
  const std::size_t n = (logical.size() + kChunkSize - 1) / kChunkSize;
  std::vector<std::vector<uint8_t>> packed(n);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each thread claims the next free index and writes only that slot of `packed`, so the slots
    // need no lock and the order of finishing does not matter.
    for (std::size_t k; (k = next.fetch_add(1)) < n;)
      packed[k] = lz_compress(logical.subspan(k * kChunkSize, std::min(kChunkSize, logical.size() - k * kChunkSize)));
  };
  const unsigned threads = thread_count();
  if (n < 8 || threads == 1) {
    work();
  } else {
    // The jthreads join when this block ends, before `packed` is read below.
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, n); ++t) pool.emplace_back(work);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t chunk = records_.size();
    // With the 12-byte header, the LZ data may take at most 8204 of the buffer's 8216 bytes; the
    // room needed for decoding in place is a separate limit.
    if (kChunkHeader + packed[k].size() > kChunkBuffer || lz_inplace_size(packed[k]) > kChunkBuffer)
      throw BuildError(name_ + ": chunk " + std::to_string(chunk) + " (logical bytes " +
                       std::to_string(chunk * kChunkSize) +
                       " on) does not compress enough to be stored packed; store the volume plain");
    // The record's header is written when the chunk table's size is known.
    std::vector<uint8_t> record(kChunkHeader + packed[k].size());
    std::copy(packed[k].begin(), packed[k].end(), record.begin() + kChunkHeader);
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(packed[k]);
    records_.push_back(std::move(record));
  }
  logical_size_ += logical.size();
}

// To be called once, after the last append: the records are moved out, but logical_size_ is not
// reset.
PackedContainer PackedVolumeWriter::finish_pieces() {
  if (!pending_.empty()) compress(pending_);
  pending_ = {};
  const std::size_t n = records_.size();
  // One entry more than there are chunks: three chunks make a 16-byte table, so the first record
  // starts at position 16.
  const uint64_t table_size = 4 * (n + 1);
  uint64_t end = table_size;
  for (const auto& r : records_) end += r.size();
  // Checked before any position is written, so the casts to 32 bits below lose nothing.
  if (end > 0x7FFFFFFF) throw BuildError(name_ + ": packed volume larger than 2 GB");

  PackedContainer out;
  out.table.reserve(std::size_t(table_size));
  uint64_t pos = table_size;
  for (std::size_t k = 0; k < n; ++k) {
    put_le(out.table, uint32_t(pos), 4);
    std::vector<uint8_t> header;
    put_le(header, uint32_t(pos), 4);
    put_le(header, uint32_t(records_[k].size()), 2);
    put_le(header, uint32_t(k * kChunkSize), 4);
    // The last chunk may be shorter: 10000 logical bytes give lengths 8192 and 1808.
    put_le(header, uint32_t(std::min(kChunkSize, logical_size_ - k * kChunkSize)), 2);
    std::copy(header.begin(), header.end(), records_[k].begin());
    pos += records_[k].size();
  }
  put_le(out.table, uint32_t(pos), 4);
  out.records = std::move(records_);
  records_.clear();
  return out;
}

// The reserve covers `room_after` as well, so the caller can append that many bytes without a
// reallocation.
std::vector<uint8_t> PackedVolumeWriter::finish(std::size_t room_after) {
  PackedContainer container = finish_pieces();
  std::vector<uint8_t> out;
  out.reserve(container.size() + room_after);
  out.insert(out.end(), container.table.begin(), container.table.end());
  for (auto& record : container.records) {
    out.insert(out.end(), record.begin(), record.end());
    std::vector<uint8_t>().swap(record);
  }
  return out;
}

std::size_t PackedContainer::size() const {
  std::size_t size = table.size();
  for (const auto& r : records) size += r.size();
  return size;
}

// The spans point into this container, which must outlive them unchanged.
std::vector<std::span<const uint8_t>> PackedContainer::pieces() const {
  std::vector<std::span<const uint8_t>> out;
  out.reserve(records.size() + 1);
  out.emplace_back(table);
  for (const auto& r : records) out.emplace_back(r);
  return out;
}

std::vector<uint8_t> pack_volume(std::span<const uint8_t> logical, const std::string& name) {
  PackedVolumeWriter writer(name);
  writer.append(logical);
  return writer.finish();
}

}  // namespace hdx
