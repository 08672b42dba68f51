// A plain greedy LZ encoder for the packed-chunk format, the yardstick for
// the builder's encoder: at every position take the longest match that a
// hash chain of up to `chain_depth` earlier positions offers (the nearest
// among equals), else a literal.
//
//   group   flag byte, then up to 8 items, from bit 0 up
//   bit 1   literal: one byte
//   bit 0   match: b1 b2, distance = (b2 & 0xF0) * 16 + b1 (1..4095),
//           length = (b2 & 0x0F) + 3 (3..18)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace perf {

std::vector<std::uint8_t> greedy_compress(std::span<const std::uint8_t> data, int chain_depth = 256);

}  // namespace perf
