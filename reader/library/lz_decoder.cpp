#include "reader/library/lz_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumo {

namespace {

constexpr std::size_t kItemsPerGroup = 8;
constexpr std::size_t kMaxMatch = 18;
// Every item of the fast loop is copied as 18 bytes, a literal from the
// input as a match from the output, whatever its length: 16 bytes and 2.
// A group reads at most its flag byte and seven matches before its last
// item, which reads 18 bytes; it writes at most seven longest matches
// before its last item, which writes 18. With that much room left on both
// sides no item needs a bounds test of its own.
constexpr std::size_t kWideCopy = 18;
constexpr std::size_t kGroupInputRoom = 1 + (kItemsPerGroup - 1) * 2 + kWideCopy;
constexpr std::size_t kGroupOutputRoom = (kItemsPerGroup - 1) * kMaxMatch + kWideCopy;

struct Match {
  std::size_t distance;
  std::size_t length;
};

inline Match match_of(const std::uint8_t* ip) {
  const std::size_t b1 = ip[0];
  const std::size_t b2 = ip[1];
  return {((b2 & 0xF0) << 4) | b1, (b2 & 0x0F) + 3};
}

// Copies 18 bytes from `from` to `to`, all read before any is written: where
// the two overlap, the bytes written are those that stood at `from` before.
// For a match that is right as long as its distance is at least its length,
// whatever the distance: its bytes all stood before `to`.
inline void copy_wide(std::uint8_t* to, const std::uint8_t* from) {
  std::uint8_t head[16];
  std::uint8_t tail[2];
  std::memcpy(head, from, sizeof head);
  std::memcpy(tail, from + 16, sizeof tail);
  std::memcpy(to, head, sizeof head);
  std::memcpy(to + 16, tail, sizeof tail);
}

// A match that reaches into the bytes it writes (its distance below its
// length): they must be copied in order so that the last `distance` bytes
// repeat. Few matches of text do this; kept out of line so that the loop it
// is called from stays small.
[[gnu::noinline]] void copy_repeating(std::uint8_t* op, std::size_t distance, std::size_t length) {
  const std::uint8_t* from = op - distance;
  if (distance == 1) {
    std::memset(op, *from, length);
  } else {
    for (std::size_t i = 0; i < length; ++i) op[i] = from[i];
  }
}

// Copies a match whose source [op - distance, op) is known to be inside the
// output and whose end is inside it, without writing past the output's end
// (`room` bytes after op). With room for a wide copy that is one, as in the
// fast loops; the copy of a library call would cost more than the match.
inline void copy_match(std::uint8_t* op, Match m, std::size_t room) {
  if (m.distance < m.length) {
    copy_repeating(op, m.distance, m.length);
  } else if (room >= kWideCopy) {
    copy_wide(op, op - m.distance);
  } else {
    const std::uint8_t* from = op - m.distance;
    for (std::size_t i = 0; i < m.length; ++i) op[i] = from[i];
  }
}

// One item of the fast loop, literal or match, by the same instructions:
// the flag bits of text follow no pattern that branch prediction could
// learn, so neither the kind of an item nor its length is tested by a
// branch. A literal is a copy from the input of which one byte counts; a
// match reads its two bytes as a literal would read its one. The two
// branches left are taken only by damaged data and by matches that repeat
// their own bytes. `op` is past the output's first byte, so a literal never
// fails the distance test. False when the data is damaged.
template <unsigned kBit>
inline bool fast_item(unsigned flags, const std::uint8_t*& ip, std::uint8_t*& op, const std::uint8_t* obegin) {
  // All ones for a literal, zero for a match: the choices below are made
  // with it by arithmetic, which the compiler keeps free of branches.
  const std::size_t literal = (flags & kBit) != 0;
  const std::size_t pick = 0 - literal;
  const Match m = match_of(ip);
  const std::size_t distance = m.distance ^ ((m.distance ^ 1) & pick);
  const std::size_t length = m.length ^ ((m.length ^ 1) & pick);
  // A distance of 0 is caught below, with the matches that repeat.
  if (distance > static_cast<std::size_t>(op - obegin)) return false;
  if (distance < length) {
    if (distance == 0) return false;
    copy_repeating(op, distance, length);
  } else {
    const auto match_from = reinterpret_cast<std::uintptr_t>(op - distance);
    const auto literal_from = reinterpret_cast<std::uintptr_t>(ip);
    copy_wide(op, reinterpret_cast<const std::uint8_t*>(match_from ^ ((match_from ^ literal_from) & pick)));
  }
  ip += 2 - literal;
  op += length;
  return true;
}

template <unsigned... kBits>
inline bool fast_group(unsigned flags, const std::uint8_t*& ip, std::uint8_t*& op, const std::uint8_t* obegin) {
  return (fast_item<kBits>(flags, ip, op, obegin) && ...);
}

// The careful path: every item checked against both ends, the stream
// allowed to end anywhere. Decodes one group; false when the data is damaged.
bool careful_group(const std::uint8_t*& ip, const std::uint8_t* iend, std::uint8_t*& op, const std::uint8_t* obegin,
                   const std::uint8_t* oend) {
  unsigned flags = *ip++;
  for (std::size_t item = 0; item < kItemsPerGroup && ip != iend; ++item, flags >>= 1) {
    if (flags & 1) {
      if (op == oend) return false;
      *op++ = *ip++;
      continue;
    }
    if (iend - ip < 2) return false;
    const Match m = match_of(ip);
    ip += 2;
    if (m.distance == 0 || m.distance > static_cast<std::size_t>(op - obegin)) return false;
    const auto room = static_cast<std::size_t>(oend - op);
    if (m.length > room) return false;
    copy_match(op, m, room);
    op += m.length;
  }
  return true;
}

#if defined(__x86_64__)
// The vector path decodes a group's eight items at once. A shuffle gathers
// the two bytes of each match (the table, indexed by the flag byte, says
// where each item stands; a literal's lane gets zeros), lanes work out every
// distance and length, a prefix sum gives where each item's output starts,
// and one test of all lanes sends the rare group whose match repeats its own
// bytes, or reaches before the output, to be decoded item by item (and on
// to the careful path when that finds it damaged). What is left per
// item is one 32-byte copy from a source worked out in the lanes: of a
// literal one byte counts, of a match its length, and the next item writes
// over the rest. A match's 32 bytes are all read before any is written,
// which is right whatever its distance as long as it is at least its length.
// The item positions come from the table and the flag byte's bit count, so
// the next group's position never waits for this group's lanes.
struct alignas(64) GroupLayout {
  std::uint8_t gather[kItemsPerGroup * 2];   // per item: its two bytes after the flag byte; 0x80 (zero) for a literal
  std::uint16_t literal[kItemsPerGroup];     // per item: all ones for a literal
  std::uint16_t least[kItemsPerGroup];       // per item: its length without the match's length bits (1 or 3)
  std::uint16_t literal_at[kItemsPerGroup];  // per literal: where its byte stands after the flag byte
};

constexpr std::array<GroupLayout, 256> make_group_layouts() {
  std::array<GroupLayout, 256> t{};
  for (unsigned flags = 0; flags < 256; ++flags) {
    std::uint8_t at = 0;
    for (unsigned item = 0; item < kItemsPerGroup; ++item) {
      const bool is_literal = (flags >> item & 1) != 0;
      t[flags].gather[2 * item] = is_literal ? 0x80 : at;
      t[flags].gather[2 * item + 1] = is_literal ? 0x80 : static_cast<std::uint8_t>(at + 1);
      t[flags].literal[item] = is_literal ? 0xFFFF : 0;
      t[flags].least[item] = is_literal ? 1 : 3;
      t[flags].literal_at[item] = is_literal ? at : 0;
      at = static_cast<std::uint8_t>(at + (is_literal ? 1 : 2));
    }
  }
  return t;
}

constexpr std::array<GroupLayout, 256> kGroupLayouts = make_group_layouts();

// A group reads 16 bytes after its flag byte, and each literal 32 bytes from
// where it stands (at most 15 bytes after the flag byte). Its output is
// tested per group: every item writes 32 bytes from where it starts.
constexpr std::size_t kVectorCopy = 32;
constexpr std::size_t kVectorInputRoom = 1 + 15 + kVectorCopy;
static_assert(kVectorInputRoom >= 1 + 16);
// Matches reach back at most this far, so from here on no match of a whole
// group can reach before the output, and the lanes need not test it.
constexpr std::size_t kFarthestMatch = 4095;

// How much of a chunk's input is asked for before decoding it; the
// processor fetches ahead by itself once it has seen the stream go on.
constexpr std::size_t kPrefetchAhead = 4096;

[[gnu::target("avx2")]] inline __m128i load_lanes(const void* at) {
  return _mm_load_si128(static_cast<const __m128i*>(at));
}

// Copies a match that repeats its own bytes (distance below length), with
// room for 32 bytes after `op`: a run of one byte as one store, a distance
// of 8 or more as 8-byte words each made of bytes already written.
inline void copy_repeating_with_room(std::uint8_t* op, std::size_t distance, std::size_t length) {
  const std::uint8_t* from = op - distance;
  if (distance == 1) {
    std::memset(op, *from, kVectorCopy);
  } else if (distance >= 8) {
    for (std::size_t at = 0; at < length; at += 8) std::memcpy(op + at, from + at, 8);
  } else {
    for (std::size_t i = 0; i < length; ++i) op[i] = from[i];
  }
}

// A group the lanes refused, decoded item by item where the input and the
// output have the room of the vector path: the groups with a match that
// repeats its own bytes and no damage. The number of output bytes, or 0
// when the careful path must take the group.
[[gnu::noinline]] std::size_t repeating_group(const std::uint8_t* ip, std::uint8_t* op, std::size_t behind,
                                              std::size_t room) {
  if (room < kItemsPerGroup * kMaxMatch + kVectorCopy) return 0;
  const std::uint8_t* const obegin = op - behind;
  unsigned flags = *ip++;
  std::uint8_t* const group_begin = op;
  for (std::size_t item = 0; item < kItemsPerGroup; ++item, flags >>= 1) {
    if (flags & 1) {
      *op++ = *ip++;
      continue;
    }
    const Match m = match_of(ip);
    ip += 2;
    if (m.distance == 0 || m.distance > static_cast<std::size_t>(op - obegin)) return 0;
    if (m.distance >= m.length) {
      copy_wide(op, op - m.distance);
    } else {
      copy_repeating_with_room(op, m.distance, m.length);
    }
    op += m.length;
  }
  return static_cast<std::size_t>(op - group_begin);
}

// Decodes the group at `ip`, which has the input room of the vector path;
// `behind` bytes of output stand before `op` and `room` after it. The
// number of output bytes, or 0 when the careful path must take the group
// (a group always has output). With kNearStart false the caller knows
// that at least kFarthestMatch bytes stand behind.
template <bool kNearStart>
[[gnu::target("avx2")]] inline std::size_t vector_group(const std::uint8_t* ip, std::uint8_t* op, std::size_t behind,
                                                        std::size_t room) {
  const GroupLayout& layout = kGroupLayouts[ip[0]];
  const __m128i words =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ip + 1)), load_lanes(layout.gather));
  const __m128i literal = load_lanes(layout.literal);
  // A literal's lane holds zero: length 1, distance 0.
  const __m128i length =
      _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(words, 8), _mm_set1_epi16(0x0F)), load_lanes(layout.least));
  const __m128i distance = _mm_or_si128(_mm_and_si128(words, _mm_set1_epi16(0xFF)),
                                        _mm_and_si128(_mm_srli_epi16(words, 4), _mm_set1_epi16(0xF00)));

  // Where each item's output starts, from the group's start: the lengths as
  // the bytes of a word, whose product with 0x0101... sums them up to each
  // byte (at most 8 x 18, no byte carries into the next).
  const auto ends =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(length, length))) * 0x0101010101010101u;
  const std::uint64_t starts = ends << 8;
  const auto total = static_cast<std::size_t>(ends >> 56);
  const __m128i start = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(starts)));

  // A match into its own bytes (a distance of 0 among them), or reaching
  // before the output; near the start `behind` is below 4096, which keeps
  // the lanes' sums small.
  const __m128i repeats = _mm_andnot_si128(literal, _mm_cmpgt_epi16(length, distance));
  __m128i bad = repeats;
  if constexpr (kNearStart)
    bad =
        _mm_or_si128(bad, _mm_cmpgt_epi16(distance, _mm_add_epi16(start, _mm_set1_epi16(static_cast<short>(behind)))));
  if (_mm_movemask_epi8(bad) != 0 || total + kVectorCopy > room) [[unlikely]]
    return repeating_group(ip, op, behind, room);

  // Sources: a literal's byte in the input, a match's bytes in the output.
  const __m128i from_base = _mm_blendv_epi8(_mm_sub_epi16(start, distance), load_lanes(layout.literal_at), literal);
  const __m256i match_base = _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(op)));
  const __m256i literal_base = _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(ip + 1)));
  const __m256i base_low = _mm256_blendv_epi8(match_base, literal_base, _mm256_cvtepi16_epi64(literal));
  const __m256i base_high =
      _mm256_blendv_epi8(match_base, literal_base, _mm256_cvtepi16_epi64(_mm_srli_si128(literal, 8)));
  alignas(32) std::uintptr_t from[kItemsPerGroup];
  _mm256_store_si256(reinterpret_cast<__m256i*>(from), _mm256_add_epi64(base_low, _mm256_cvtepi16_epi64(from_base)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(from + 4),
                     _mm256_add_epi64(base_high, _mm256_cvtepi16_epi64(_mm_srli_si128(from_base, 8))));

  // In order: a match may copy what an item before it in the group wrote.
#pragma GCC unroll 8
  for (std::size_t item = 0; item < kItemsPerGroup; ++item) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[item]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(op + (starts >> (8 * item) & 0xFF)), bytes);
  }
  return total;
}

// Whole groups by the vector path while the input has room for one: near
// the output's start (kNearStart) until kFarthestMatch bytes stand behind,
// then the rest. A group refused both by the lanes and item by item goes
// the careful way. False when the data is damaged.
template <bool kNearStart>
[[gnu::target("avx2,popcnt")]] bool vector_groups(const std::uint8_t*& ip_ref, const std::uint8_t* iend,
                                                  std::uint8_t*& op_ref, const std::uint8_t* obegin,
                                                  const std::uint8_t* oend) {
  // Kept in registers here; the careful path gets copies.
  const std::uint8_t* ip = ip_ref;
  std::uint8_t* op = op_ref;
  while (static_cast<std::size_t>(iend - ip) >= kVectorInputRoom) {
    const auto behind = static_cast<std::size_t>(op - obegin);
    if (kNearStart && behind >= kFarthestMatch) break;
    if (const std::size_t produced = vector_group<kNearStart>(ip, op, behind, static_cast<std::size_t>(oend - op));
        produced != 0) [[likely]] {
      op += produced;
      // A literal takes one byte, a match two.
      ip += 1 + 2 * kItemsPerGroup - static_cast<std::size_t>(std::popcount(static_cast<unsigned>(*ip)));
      continue;
    }
    const std::uint8_t* careful_ip = ip;
    std::uint8_t* careful_op = op;
    if (!careful_group(careful_ip, iend, careful_op, obegin, oend)) return false;
    ip = careful_ip;
    op = careful_op;
  }
  ip_ref = ip;
  op_ref = op;
  return true;
}

[[gnu::target("avx2,popcnt")]] std::optional<std::size_t> decode_vector(std::span<const std::uint8_t> in,
                                                                        std::span<std::uint8_t> out) {
  const std::uint8_t* ip = in.data();
  const std::uint8_t* const iend = ip + in.size();
  std::uint8_t* const obegin = out.data();
  std::uint8_t* op = obegin;
  std::uint8_t* const oend = obegin + out.size();
  // A chunk's input is often cold, and its lines follow no stride the
  // processor would fetch ahead by itself before its first misses: asking
  // for them all at once has them arrive together.
  for (const std::uint8_t* line = ip; line < iend && line < ip + kPrefetchAhead; line += 64)
    _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
  if (!vector_groups<true>(ip, iend, op, obegin, oend) || !vector_groups<false>(ip, iend, op, obegin, oend))
    return std::nullopt;

  // The last groups, fewer bytes than the vector path reads: copied to a
  // buffer with that much room behind them, so that it can still take every
  // whole group. The group the data ends in goes the careful way.
  alignas(16) std::uint8_t last[2 * kVectorInputRoom] = {};
  const auto left = static_cast<std::size_t>(iend - ip);
  std::memcpy(last, ip, left);
  const std::uint8_t* lp = last;
  const std::uint8_t* const lend = last + left;
  while (lp < lend) {
    const std::size_t group_bytes = 1 + 2 * kItemsPerGroup - static_cast<std::size_t>(std::popcount(unsigned{*lp}));
    if (group_bytes <= static_cast<std::size_t>(lend - lp)) {
      const std::size_t behind = std::min(static_cast<std::size_t>(op - obegin), kFarthestMatch);
      if (const std::size_t produced = vector_group<true>(lp, op, behind, static_cast<std::size_t>(oend - op));
          produced != 0) {
        op += produced;
        lp += group_bytes;
        continue;
      }
    }
    if (!careful_group(lp, lend, op, obegin, oend)) return std::nullopt;
  }
  return static_cast<std::size_t>(op - obegin);
}
#endif

std::optional<std::size_t> decode_portable(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::uint8_t* ip = in.data();
  const std::uint8_t* const iend = ip + in.size();
  std::uint8_t* const obegin = out.data();
  std::uint8_t* op = obegin;
  std::uint8_t* const oend = obegin + out.size();

  // The fast loop needs one byte of output behind it; the first group gives
  // it (or fails: a stream must begin with a literal).
  while (ip < iend && op == obegin)
    if (!careful_group(ip, iend, op, obegin, oend)) return std::nullopt;

  // Whole groups while there is room for the largest group on both sides.
  while (static_cast<std::size_t>(iend - ip) >= kGroupInputRoom &&
         static_cast<std::size_t>(oend - op) >= kGroupOutputRoom) {
    const unsigned flags = *ip++;
    if (!fast_group<1, 2, 4, 8, 16, 32, 64, 128>(flags, ip, op, obegin)) return std::nullopt;
  }

  // The last groups.
  while (ip < iend)
    if (!careful_group(ip, iend, op, obegin, oend)) return std::nullopt;
  return static_cast<std::size_t>(op - obegin);
}

}  // namespace

bool lz_path_supported(LzPath path) {
  switch (path) {
    case LzPath::portable:
      return true;
    case LzPath::vector:
#if defined(__x86_64__)
      // avx2 is only reported when the system also saves the 256-bit state.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
  }
  return false;
}

std::optional<std::size_t> lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, LzPath path) {
#if defined(__x86_64__)
  if (path == LzPath::vector) return decode_vector(in, out);
#endif
  (void)path;
  return decode_portable(in, out);
}

std::optional<std::size_t> lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  static const LzPath best = lz_path_supported(LzPath::vector) ? LzPath::vector : LzPath::portable;
  return lz_decode(in, out, best);
}

}  // namespace lumo
