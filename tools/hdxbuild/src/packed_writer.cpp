#include "packed_writer.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "hdx/library.h"
#include "hdx/lz.h"

namespace hdx {
namespace {

void put_le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

}  // namespace

std::vector<uint8_t> pack_volume(std::span<const uint8_t> logical, const std::string& name) {
  const std::size_t n = (logical.size() + kChunkSize - 1) / kChunkSize;
  std::vector<std::vector<uint8_t>> packed(n);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < n;)
      packed[k] = lz_compress(logical.subspan(k * kChunkSize, std::min(kChunkSize, logical.size() - k * kChunkSize)));
  };
  const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16);
  if (n < 8 || threads == 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, n); ++t) pool.emplace_back(work);
  }

  std::vector<uint8_t> out;
  uint64_t pos = 4 * (n + 1);
  std::vector<uint32_t> table;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t record = kChunkHeader + packed[k].size();
    if (record > kChunkBuffer || lz_inplace_size(packed[k]) > kChunkBuffer)
      throw BuildError(name + ": chunk " + std::to_string(k) + " (logical bytes " + std::to_string(k * kChunkSize) +
                       " on) does not compress enough to be stored packed; store the volume plain");
    table.push_back(uint32_t(pos));
    pos += record;
    if (pos > 0x7FFFFFFF) throw BuildError(name + ": packed volume larger than 2 GB");
  }
  table.push_back(uint32_t(pos));
  out.reserve(std::size_t(pos));
  for (uint32_t t : table) put_le(out, t, 4);
  for (std::size_t k = 0; k < n; ++k) {
    put_le(out, table[k], 4);
    put_le(out, uint32_t(kChunkHeader + packed[k].size()), 2);
    put_le(out, uint32_t(k * kChunkSize), 4);
    put_le(out, uint32_t(std::min(kChunkSize, logical.size() - k * kChunkSize)), 2);
    out.insert(out.end(), packed[k].begin(), packed[k].end());
  }
  return out;
}

}  // namespace hdx
