/*
 * Packs bytes into flagged groups of literals and back references, choosing the longest match at
 * each position without looking ahead. Chains links earlier positions whose next three bytes hash
 * alike, and greedy_compress asks it for a match before inserting the current position, which
 * would otherwise find itself at distance 0. Positions inside a match are inserted as well, so
 * later matches can start there.
 */
#include "bench/perf/greedy_encoder.h"

#include <algorithm>
#include <array>

namespace perf {

namespace {

constexpr int kHashBits = 13;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
constexpr std::size_t kMaxDistance = 4095;

inline std::uint32_t hash3(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  // Keeps the top 13 bits, the index range of head_. Different triples may collide, which is
  // harmless because longest compares the bytes themselves.
  return (v * 2654435761u) >> (32 - kHashBits);
}

class Chains {
 public:
  // -1 marks the end of a chain, since 0 is a valid position.
  explicit Chains(std::span<const std::uint8_t> data) : d_(data), prev_(data.size(), -1) { head_.fill(-1); }

  void insert(std::size_t i) {
    if (i + kMinMatch > d_.size()) return;
    const std::uint32_t h = hash3(d_.data() + i);
    prev_[i] = head_[h];
    head_[h] = static_cast<std::int32_t>(i);
  }

  // Longest match at i within the window; length 0 when none of 3 or more.
  std::pair<std::size_t, std::size_t> longest(std::size_t i, int depth) const {
    std::size_t best_len = 0;
    std::size_t best_dist = 0;
    if (i + kMinMatch > d_.size()) return {0, 0};
    const std::size_t max_len = std::min(kMaxMatch, d_.size() - i);
    for (std::int32_t c = head_[hash3(d_.data() + i)]; c >= 0 && depth-- > 0; c = prev_[static_cast<std::size_t>(c)]) {
      const std::size_t dist = i - static_cast<std::size_t>(c);
      // Positions along a chain only get older, so the rest are too far as well.
      if (dist > kMaxDistance) break;
      // The match may run past i into its own output: in "aaaaaa" position 1 matches at distance 1
      // for length 5.
      std::size_t len = 0;
      while (len < max_len && d_[static_cast<std::size_t>(c) + len] == d_[i + len]) ++len;
      if (len > best_len) {  // candidates come nearest first: ties keep the nearer
        best_len = len;
        best_dist = dist;
        if (len == max_len) break;
      }
    }
    return best_len >= kMinMatch ? std::pair{best_len, best_dist} : std::pair<std::size_t, std::size_t>{0, 0};
  }

 private:
  std::span<const std::uint8_t> d_;
  std::array<std::int32_t, std::size_t{1} << kHashBits> head_{};
  std::vector<std::int32_t> prev_;
};

}  // namespace

std::vector<std::uint8_t> greedy_compress(std::span<const std::uint8_t> data, int chain_depth) {
  Chains chains(data);
  std::vector<std::uint8_t> out;
  out.reserve(data.size() + data.size() / 8 + 1);
  std::size_t flag_at = 0;
  // Starting full opens the first group on the first item; empty input yields no flag byte.
  int items = 8;
  for (std::size_t i = 0; i < data.size();) {
    if (items == 8) {
      flag_at = out.size();
      out.push_back(0);
      items = 0;
    }
    const auto [len, dist] = chains.longest(i, chain_depth);
    if (len == 0) {
      out[flag_at] = static_cast<std::uint8_t>(out[flag_at] | (1u << items));
      out.push_back(data[i]);
      chains.insert(i);
      ++i;
    } else {
      out.push_back(static_cast<std::uint8_t>(dist & 0xFF));
      // Distance 1000 (0x3E8) with length 10 gives the bytes E8 37: low distance byte, then high
      // distance bits 3 and length 10 - 3 = 7.
      out.push_back(static_cast<std::uint8_t>(((dist >> 8) << 4) | (len - kMinMatch)));
      for (std::size_t k = 0; k < len; ++k) chains.insert(i + k);
      i += len;
    }
    ++items;
  }
  return out;
}

}  // namespace perf
