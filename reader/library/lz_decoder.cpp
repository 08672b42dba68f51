#include "reader/library/lz_decoder.h"

#include <bit>
#include <cstring>

namespace lumo {

namespace {

constexpr std::size_t kItemsPerGroup = 8;
constexpr std::size_t kMaxMatch = 18;
// A group reads at most a flag byte and eight two-byte matches, and writes at
// most eight longest matches. A run of literals is copied as one 8-byte word,
// which may read and write up to 8 bytes past the run; a match as 16 bytes
// and 2 more, one of a distance below 16 as up to 24. With that much room
// left no item needs its own bounds test.
constexpr std::size_t kGroupInputRoom = 1 + kItemsPerGroup * 2 + 8;
constexpr std::size_t kGroupOutputRoom = (kItemsPerGroup - 1) * kMaxMatch + 24;

struct Match {
  std::size_t distance;
  std::size_t length;
};

inline Match match_of(const std::uint8_t* ip) {
  const std::size_t b1 = ip[0];
  const std::size_t b2 = ip[1];
  return {((b2 & 0xF0) << 4) | b1, (b2 & 0x0F) + 3};
}

// Copies a match whose source [op - distance, op) is known to be inside the
// output. Without overlap one memcpy does it; with overlap the bytes must be
// copied in order so that the repeated pattern grows.
inline void copy_match(std::uint8_t* op, Match m) {
  const std::uint8_t* from = op - m.distance;
  if (m.distance >= m.length) {
    std::memcpy(op, from, m.length);
  } else {
    for (std::size_t i = 0; i < m.length; ++i) op[i] = from[i];
  }
}

// A match whose source overlaps what it writes (a distance below 16), where
// at least 24 bytes of room follow the output position: the last `distance`
// bytes repeat. A distance of 8 or more lets 8-byte words come from bytes
// already written; copying all 24 bytes costs less than testing the length.
// Kept out of line, so that the loop it is called from stays small: few
// matches of text reach back this little.
[[gnu::noinline]] void copy_short_match(std::uint8_t* op, Match m) {
  const std::uint8_t* from = op - m.distance;
  if (m.distance >= 8) {
    std::memcpy(op, from, 8);
    std::memcpy(op + 8, from + 8, 8);
    std::memcpy(op + 16, from + 16, 8);
  } else if (m.distance == 1) {
    std::memset(op, *from, kMaxMatch);
  } else {
    for (std::size_t i = 0; i < m.length; ++i) op[i] = from[i];
  }
}

}  // namespace

std::optional<std::size_t> lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::uint8_t* ip = in.data();
  const std::uint8_t* const iend = ip + in.size();
  std::uint8_t* const obegin = out.data();
  std::uint8_t* op = obegin;
  std::uint8_t* const oend = obegin + out.size();

  // Whole groups while there is room for the largest group on both sides.
  while (static_cast<std::size_t>(iend - ip) >= kGroupInputRoom &&
         static_cast<std::size_t>(oend - op) >= kGroupOutputRoom) {
    // A group is runs of literals (one bits), each but the last ended by a
    // match (a zero bit). The loop goes round once per match, not once per
    // item, and tests no flag bit: the bits of text follow no pattern that
    // branch prediction could learn.
    unsigned flags = *ip++;
    for (int matches = static_cast<int>(kItemsPerGroup) - std::popcount(flags); matches != 0; --matches) {
      const auto run = static_cast<std::size_t>(std::countr_one(flags));
      std::memcpy(op, ip, 8);
      op += run;
      ip += run;
      flags >>= run + 1;
      const Match m = match_of(ip);
      ip += 2;
      // A distance of 0 wraps round and fails like one reaching before the start.
      if (m.distance - 1 >= static_cast<std::size_t>(op - obegin)) return std::nullopt;
      if (m.distance < 16) {
        copy_short_match(op, m);
      } else {
        const std::uint8_t* from = op - m.distance;
        std::memcpy(op, from, 16);
        std::memcpy(op + 16, from + 16, 2);
      }
      op += m.length;
    }
    // The flag bits above the group's last match are zeros: what is left of
    // them is the last run.
    const auto run = static_cast<std::size_t>(std::countr_one(flags));
    std::memcpy(op, ip, 8);
    op += run;
    ip += run;
  }

  // The last groups, every item checked against both ends.
  while (ip < iend) {
    unsigned flags = *ip++;
    for (std::size_t item = 0; item < kItemsPerGroup; ++item, flags >>= 1) {
      if (ip == iend) break;
      if (flags & 1) {
        if (op == oend) return std::nullopt;
        *op++ = *ip++;
        continue;
      }
      if (iend - ip < 2) return std::nullopt;
      const Match m = match_of(ip);
      ip += 2;
      if (m.distance == 0 || m.distance > static_cast<std::size_t>(op - obegin)) return std::nullopt;
      if (m.length > static_cast<std::size_t>(oend - op)) return std::nullopt;
      copy_match(op, m);
      op += m.length;
    }
  }
  return static_cast<std::size_t>(op - obegin);
}

}  // namespace lumo
