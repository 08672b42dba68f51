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
constexpr std::size_t kPrefetchAhead = 4;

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

// The string at a new position, compared with the candidates of its walk:
// how many leading bytes they share (at most `limit`, up to 18) and whether
// the candidate sorts below it. Both may be read 18 bytes on.
#if defined(__SSE2__)
// Two overlapping loads cover the 18 bytes; the bytes equal and the bytes
// of the candidate at least as great are found together, so that the side
// is known without loading the first differing byte again.
class Probe {
 public:
  explicit Probe(const uint8_t* s) : s0_(load(s)), s2_(load(s + 2)) {}

  struct Result {
    unsigned length;
    bool below;  // the candidate's string sorts below the new one
  };
  Result against(const uint8_t* c, unsigned limit) const {
    const __m128i c0 = load(c);
    const __m128i c2 = load(c + 2);
    const unsigned equal = mask(_mm_cmpeq_epi8(c0, s0_)) | mask(_mm_cmpeq_epi8(c2, s2_)) << 2;
    const unsigned at_least = mask(_mm_cmpeq_epi8(_mm_max_epu8(c0, s0_), c0)) |
                              mask(_mm_cmpeq_epi8(_mm_max_epu8(c2, s2_), c2)) << 2;
    // Bits 18 up of `equal` are clear, so ~equal is never 0.
    const unsigned len = std::min(unsigned(__builtin_ctz(~equal)), limit);
    return {len, ((at_least >> len) & 1) == 0};
  }

 private:
  __m128i s0_, s2_;
  static __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static unsigned mask(__m128i v) { return unsigned(_mm_movemask_epi8(v)); }
};
#else
class Probe {
 public:
  explicit Probe(const uint8_t* s) : s_(s) {}

  struct Result {
    unsigned length;
    bool below;
  };
  Result against(const uint8_t* c, unsigned limit) const {
    const uint64_t d0 = load64(s_) ^ load64(c);
    const uint64_t d1 = load64(s_ + 8) ^ load64(c + 8);
    unsigned len = d0 != 0 ? unsigned(std::countr_zero(d0)) / 8 : 8 + unsigned(std::countr_zero(d1 | (1ull << 63))) / 8;
    if (len == 15 && s_[15] == c[15]) len = 16;
    if (len == 16) len += s_[16] != c[16] ? 0 : s_[17] != c[17] ? 1 : 2;
    len = std::min(len, limit);
    return {len, c[len] < s_[len]};
  }

 private:
  const uint8_t* s_;
};
#endif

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
    for (std::size_t i = 0; i + kMinMatch <= n; ++i) {
      // The head a few positions on is fetched while this walk runs: the
      // walk ends on a branch that is often mispredicted, after which the
      // next position's loads would start late.
      __builtin_prefetch(&head_[hash3(d + i + kPrefetchAhead)]);
      best[i] = insert(d, int32_t(i), unsigned(std::min<std::size_t>(kMaxMatch, n - i)));
    }
    return best;
  }

 private:
  std::vector<uint8_t> text_;
  // Per position: the subtrees of smaller and of greater strings, side by
  // side, so that a node's two links share a cache line.
  struct Node {
    int32_t smaller;
    int32_t greater;
  };
  std::vector<Node> node_;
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
    node_.resize(data.size());
  }

  static Match unpack(unsigned best) {
    return {uint16_t(best >> 12), uint16_t(best >> 12 == 0 ? 0 : kMaxDistance - (best & 0xFFF))};
  }

  Match insert(const uint8_t* d, int32_t i, unsigned limit) {
    uint32_t& head = head_[hash3(d + i)];
    int32_t cur = head >= base_ ? int32_t(head - base_) : kNone;
    head = base_ + uint32_t(i);

    int32_t* smaller = &node_[std::size_t(i)].smaller;  // where the next smaller node goes
    int32_t* greater = &node_[std::size_t(i)].greater;
    // The best match so far as length << 12 | (4095 - distance): the walk
    // meets nearer nodes first, so the greatest key is the longest match
    // at its least distance, kept with a max and no branch.
    unsigned best = 0;
    const Probe probe(d + i);
    for (;;) {
      if (cur == kNone || i - cur > int32_t(kMaxDistance)) {
        *smaller = kNone;
        *greater = kNone;
        return unpack(best);
      }
      // The node's subtrees are loaded beside its bytes, not after them.
      const Node here = node_[std::size_t(cur)];
      const int32_t lower = here.smaller;
      const int32_t upper = here.greater;
      const Probe::Result r = probe.against(d + cur, limit);
      best = std::max(best, r.length << 12 | (kMaxDistance - unsigned(i - cur)));
      if (r.length == limit) {
        // The new position takes the node's place in the tree.
        *smaller = lower;
        *greater = upper;
        return unpack(best);
      }
      // Down the side the new string does not lie on, written as selects:
      // the two sides are equally likely, so a branch would often be wrong.
      int32_t*& bound = r.below ? smaller : greater;
      *bound = cur;
      bound = r.below ? &node_[std::size_t(cur)].greater : &node_[std::size_t(cur)].smaller;
      cur = r.below ? upper : lower;
    }
  }
};

// The cheapest parse, from the chunk's end backwards. cost[i] is the bits
// that code data[i..n); a match at i may take any length from 3 to the
// longest, so it costs 17 bits plus the least cost[i + len] over that range,
// the longest length among equals. Each position's cost and position are
// packed into one key, the cost above the position's complement, so that
// the least key of a range is the least cost at its farthest end; the
// range's least key comes from a table of the least keys of runs of 1, 2, 4
// and 8 positions, two overlapping runs covering any range of up to 16,
// with no loop over the lengths and no branch that depends on the text.
// A key has 64 bits for a chunk of any length, 32 for one shorter than 16
// KiB (its positions, the chunk's end included, in 14 bits, a cost of at
// most 9 bits a byte in the 18 above), which halves the tables a chunk of a
// packed volume walks.
template <typename Key>
class Parser {
 public:
  // choice[i]: 0 for a literal, else the match length.
  const std::vector<uint8_t>& parse(const std::vector<Match>& matches) {
    const std::size_t n = matches.size();
    // Every run that starts at or before n is written before it is read;
    // those past n hold no position.
    for (auto& run : least_) {
      run.resize(n + kSpan + 1);
      std::fill(run.begin() + std::ptrdiff_t(n), run.end(), kNoKey);
    }
    choice_.assign(n, 0);
    least_[0][n] = key(0, n);
    uint32_t next_cost = 0;  // cost[i + 1]
    for (std::size_t i = n; i-- > 0;) {
      // The runs that start at i + 3 are complete once cost[i + 3] is known.
      const std::size_t a = i + kMinMatch;
      if (a <= n) {
        least_[1][a] = std::min(least_[0][a], least_[0][a + 1]);
        least_[2][a] = std::min(least_[1][a], least_[1][a + 2]);
        least_[3][a] = std::min(least_[2][a], least_[2][a + 4]);
      }
      const unsigned longest = matches[i].length;
      Key best = kNoKey;
      if (longest >= kMinMatch) {
        const unsigned width = longest - kMinMatch + 1;  // lengths 3..longest
        const unsigned level = std::min(unsigned(std::bit_width(width)) - 1, 3u);
        best = std::min(least_[level][a], least_[level][a + width - (1u << level)]);
      }
      const uint32_t literal = next_cost + kLiteralCost;
      const uint64_t match_rest = uint64_t(best >> kPositionBits);
      const bool match = match_rest + kMatchCost < literal;  // never for kNoKey
      const uint32_t cost = match ? uint32_t(match_rest) + kMatchCost : literal;
      choice_[i] = match ? uint8_t(position(best) - i) : 0;
      least_[0][i] = key(cost, i);
      next_cost = cost;
    }
    return choice_;
  }

  // The longest chunk whose costs and positions fit a key.
  static constexpr std::size_t kMaxLength = sizeof(Key) == 8 ? 0xFFFFFFFEu : (1u << 14) - 1;

 private:
  static constexpr unsigned kPositionBits = sizeof(Key) == 8 ? 32 : 14;
  static constexpr Key kPositionMask = (Key(1) << kPositionBits) - 1;
  static constexpr Key kNoKey = ~Key(0);
  static constexpr std::size_t kSpan = 16;  // the widest range and its run's reach
  std::array<std::vector<Key>, 4> least_;  // least key of runs of 1, 2, 4, 8 from each position
  std::vector<uint8_t> choice_;

  static Key key(uint32_t cost, std::size_t position) {
    return Key(Key(cost) << kPositionBits | (kPositionMask - Key(position)));
  }
  static std::size_t position(Key k) { return std::size_t(kPositionMask - (k & kPositionMask)); }
};

}  // namespace

std::vector<uint8_t> lz_compress(std::span<const uint8_t> data) {
  const std::size_t n = data.size();
  thread_local MatchFinder finder;
  thread_local Parser<uint32_t> short_parser;
  thread_local Parser<uint64_t> long_parser;
  const std::vector<Match> matches = finder.longest_matches(data);
  const std::vector<uint8_t>& choice =
      n <= Parser<uint32_t>::kMaxLength ? short_parser.parse(matches) : long_parser.parse(matches);

  // Every item writes two bytes, a literal's second one overwritten by the
  // next item, so that the kind of item picks values and never a branch.
  std::vector<uint8_t> out(n + n / 8 + 3);
  uint8_t* o = out.data();
  std::size_t flag_at = 0;
  std::size_t at = 0;
  unsigned items = 8;
  for (std::size_t i = 0; i < n;) {
    if (items == 8) {
      flag_at = at++;
      o[flag_at] = 0;
      items = 0;
    }
    const unsigned len = choice[i];
    const bool literal = len == 0;
    const unsigned dist = matches[i].distance;
    o[flag_at] = uint8_t(o[flag_at] | unsigned(literal) << items);
    o[at] = literal ? data[i] : uint8_t(dist & 0xFF);
    o[at + 1] = uint8_t(((dist >> 8) << 4) | ((len - kMinMatch) & 0x0F));
    at += literal ? 1 : 2;
    i += literal ? 1 : len;
    ++items;
  }
  out.resize(at);
  return out;
}

}  // namespace hdx
