// A copy of the hash-chain encoder, kept as the yardstick for the one that
// replaced it (see the header).
#include "reference_lz_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "hdx/lz.h"

namespace hdx::testing {
namespace {

constexpr int kHashBits = 13;
constexpr int kHashSize = 1 << kHashBits;
constexpr int kChainDepth = 64;  // candidates tried per position
constexpr uint32_t kLiteralCost = 9;
constexpr uint32_t kMatchCost = 17;

inline uint32_t hash3(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
  uint16_t length = 0;
  uint16_t distance = 0;
};

// The longest match (at the nearest distance among equals) for each position.
std::vector<Match> find_matches(std::span<const uint8_t> data) {
  const std::size_t n = data.size();
  std::vector<Match> best(n);
  if (n < kMinMatch) return best;
  std::vector<int32_t> head(kHashSize, -1);
  std::vector<int32_t> prev(n, -1);
  const uint8_t* d = data.data();
  for (std::size_t i = 0; i + kMinMatch <= n; ++i) {
    const uint32_t h = hash3(d + i);
    const std::size_t max_len = std::min<std::size_t>(kMaxMatch, n - i);
    unsigned best_len = 0;
    unsigned best_dist = 0;
    // The previous position's distance usually goes on matching; when it
    // reaches the longest length the chain need not be walked.
    if (i > 0 && best[i - 1].distance && best[i - 1].distance <= i) {
      const std::size_t c = i - best[i - 1].distance;
      unsigned len = 0;
      while (len < max_len && d[c + len] == d[i + len]) ++len;
      if (len >= kMinMatch) {
        best_len = len;
        best_dist = best[i - 1].distance;
      }
    }
    int depth = best_len == max_len ? 0 : kChainDepth;
    for (int32_t c = head[h]; c >= 0 && depth-- > 0; c = prev[c]) {
      const std::size_t dist = i - std::size_t(c);
      if (dist > kMaxDistance) break;
      if (best_len && d[c + best_len] != d[i + best_len]) continue;
      unsigned len = 0;
      while (len < max_len && d[c + len] == d[i + len]) ++len;
      if (len > best_len || (len == best_len && dist < best_dist)) {
        best_len = len;
        best_dist = unsigned(dist);
        if (len == max_len) break;
      }
    }
    if (best_len >= kMinMatch) best[i] = {uint16_t(best_len), uint16_t(best_dist)};
    prev[i] = head[h];
    head[h] = int32_t(i);
  }
  return best;
}

}  // namespace

std::vector<uint8_t> reference_lz_compress(std::span<const uint8_t> data) {
  const std::size_t n = data.size();
  const std::vector<Match> matches = find_matches(data);

  // cost[i]: bits to code data[i..n); choice[i]: 0 literal, else match length.
  std::vector<uint32_t> cost(n + 1, 0);
  std::vector<uint8_t> choice(n, 0);
  for (std::size_t i = n; i-- > 0;) {
    uint32_t c = cost[i + 1] + kLiteralCost;
    uint8_t pick = 0;
    for (unsigned len = kMinMatch; len <= matches[i].length; ++len) {
      const uint32_t m = cost[i + len] + kMatchCost;
      if (m < c || (m == c && pick != 0)) {  // equal cost: the longer match
        c = m;
        pick = uint8_t(len);
      }
    }
    cost[i] = c;
    choice[i] = pick;
  }

  std::vector<uint8_t> out;
  out.reserve(n + n / 8 + 1);
  std::size_t flag_at = 0;
  int items = 8;
  for (std::size_t i = 0; i < n;) {
    if (items == 8) {
      flag_at = out.size();
      out.push_back(0);
      items = 0;
    }
    if (choice[i] == 0) {
      out[flag_at] |= uint8_t(1u << items);
      out.push_back(data[i]);
      ++i;
    } else {
      const unsigned len = choice[i];
      const unsigned dist = matches[i].distance;
      out.push_back(uint8_t(dist & 0xFF));
      out.push_back(uint8_t(((dist >> 8) << 4) | (len - kMinMatch)));
      i += len;
    }
    ++items;
  }
  return out;
}

}  // namespace hdx::testing
