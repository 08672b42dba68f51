// LZ encoder for packed chunks: a binary-tree match finder gives the longest
// match at every position, then a backward pass picks the cheapest parse.
// With a literal costing 9 bits (flag + byte) and a match 17 bits (flag + two
// bytes) and every shorter length of a match available at the same distance,
// the cheapest parse over the longest matches is the smallest stream.
//
// The match finder keeps, for each 3-byte hash, the positions seen so far as
// a binary tree ordered by the bytes that follow them, the newest at the root
// and every node older than its parent. Inserting a position walks from the
// root down the one path that holds its neighbours in that order, and the
// longest match is always one of its two neighbours, so the walk finds it
// without trying every candidate a hash chain holds. Matches never exceed 18
// bytes: a node that matches the new position for all 18 is replaced by it
// (the newer one matches everything the older one would, at least as far),
// which keeps the trees of repetitive text shallow. A node more than 4095
// bytes back ends the walk, and with it everything below it, being older.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hdx/lz.h"

namespace hdx {
namespace {

constexpr int kHashBits = 14;
constexpr uint32_t kLiteralCost = 9;
constexpr uint32_t kMatchCost = 17;
constexpr int32_t kNone = -1;
// The chunk is copied into a buffer with this much room after it, so that
// the match extension may compare whole 8-byte words past the end.
constexpr std::size_t kPadding = 32;

struct Match {
  uint16_t length = 0;
  uint16_t distance = 0;
};

inline uint32_t hash3(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// How many leading bytes a and b share, at most `limit` (up to 18); both
// may be read 18 bytes on. Sixteen bytes are compared at once, so that the
// usual case, a difference among them, takes no branch.
inline unsigned common_length(const uint8_t* a, const uint8_t* b, unsigned limit) {
#if defined(__SSE2__)
  const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
  unsigned len = unsigned(std::countr_one(unsigned(_mm_movemask_epi8(eq))));
#else
  const uint64_t d0 = load64(a) ^ load64(b);
  const uint64_t d1 = load64(a + 8) ^ load64(b + 8);
  unsigned len = d0 != 0 ? unsigned(std::countr_zero(d0)) / 8 : 8 + unsigned(std::countr_zero(d1 | (1ull << 63))) / 8;
  if (len == 15 && a[15] == b[15]) len = 16;
#endif
  if (len == 16 && limit > 16) len += a[16] != b[16] ? 0 : a[17] != b[17] ? 1 : 2;
  return std::min(len, limit);
}

// The trees' storage, kept by each thread from chunk to chunk: the heads
// hold positions counted across chunks, so that a head left by an earlier
// chunk is told apart without clearing the table.
class MatchFinder {
 public:
  std::vector<Match> longest_matches(std::span<const uint8_t> data) {
    const std::size_t n = data.size();
    std::vector<Match> best(n);
    if (n < kMinMatch) return best;
    start_chunk(data);
    const uint8_t* d = text_.data();
    for (std::size_t i = 0; i + kMinMatch <= n; ++i)
      best[i] = insert(d, int32_t(i), unsigned(std::min<std::size_t>(kMaxMatch, n - i)));
    return best;
  }

 private:
  std::vector<uint8_t> text_;
  std::vector<int32_t> left_;   // per position: the subtree of smaller strings
  std::vector<int32_t> right_;  // and of greater ones
  std::array<uint32_t, 1u << kHashBits> head_{};  // base_ + position, or below base_
  uint32_t base_ = 1;  // the count of this chunk's first position
  uint32_t next_ = 1;  // the count of the next chunk's

  void start_chunk(std::span<const uint8_t> data) {
    if (next_ > 0xFFFFFFFFu - data.size()) {  // the count would run out: start afresh
      head_.fill(0);
      next_ = 1;
    }
    base_ = next_;
    next_ += uint32_t(data.size());
    text_.assign(data.begin(), data.end());
    text_.resize(data.size() + kPadding, 0);
    left_.resize(data.size());
    right_.resize(data.size());
  }

  Match insert(const uint8_t* d, int32_t i, unsigned limit) {
    uint32_t& head = head_[hash3(d + i)];
    int32_t cur = head >= base_ ? int32_t(head - base_) : kNone;
    head = base_ + uint32_t(i);

    int32_t* smaller = &left_[std::size_t(i)];  // where the next smaller node goes
    int32_t* greater = &right_[std::size_t(i)];
    Match best;
    const uint8_t* const s = d + i;
    for (;;) {
      if (cur == kNone || i - cur > int32_t(kMaxDistance)) {
        *smaller = kNone;
        *greater = kNone;
        return best;
      }
      const uint8_t* const c = d + cur;
      const unsigned len = common_length(s, c, limit);
      if (len > best.length) best = {uint16_t(len), uint16_t(i - cur)};
      if (len == limit) {
        // The new position takes the node's place in the tree.
        *smaller = left_[std::size_t(cur)];
        *greater = right_[std::size_t(cur)];
        return best;
      }
      // Down the side the new string does not lie on, written as selects:
      // the two sides are equally likely, so a branch would often be wrong.
      const bool below = c[len] < s[len];
      int32_t*& bound = below ? smaller : greater;
      *bound = cur;
      bound = below ? &right_[std::size_t(cur)] : &left_[std::size_t(cur)];
      cur = *bound;
    }
  }
};

}  // namespace

std::vector<uint8_t> lz_compress(std::span<const uint8_t> data) {
  const std::size_t n = data.size();
  thread_local MatchFinder finder;
  const std::vector<Match> matches = finder.longest_matches(data);

  // cost[i]: bits to code data[i..n); choice[i]: 0 literal, else match length.
  std::vector<uint32_t> cost(n + 1, 0);
  std::vector<uint8_t> choice(n, 0);
  for (std::size_t i = n; i-- > 0;) {
    // The cheapest match, the longest among equals; a literal where a match
    // costs no less.
    uint32_t match_rest = UINT32_MAX;
    unsigned match_len = 0;
    for (unsigned len = kMinMatch; len <= matches[i].length; ++len) {
      const bool better = cost[i + len] <= match_rest;
      match_rest = better ? cost[i + len] : match_rest;
      match_len = better ? len : match_len;
    }
    const uint32_t literal = cost[i + 1] + kLiteralCost;
    const bool match = match_len != 0 && match_rest + kMatchCost < literal;
    const uint32_t c = match ? match_rest + kMatchCost : literal;
    const uint8_t pick = match ? uint8_t(match_len) : 0;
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

}  // namespace hdx
