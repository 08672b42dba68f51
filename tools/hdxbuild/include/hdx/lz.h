// LZ coding of one chunk of a packed volume.
//
// The stream is a sequence of groups: one flag byte, then up to eight items,
// described by the flag bits from bit 0 up.
//
//   flag bit 1: literal   one byte, copied to the output
//   flag bit 0: match     b1 b2: distance = (b2 & 0xF0) * 16 + b1 (1..4095),
//                         length = (b2 & 0x0F) + 3 (3..18), copied byte by
//                         byte from that far back in the same chunk
//
// The stream ends with its data, also in the middle of a group.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace hdx {

inline constexpr std::size_t kChunkSize = 8192;  // unpacked bytes per chunk
inline constexpr unsigned kMaxDistance = 4095;
inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 18;

// Compresses one chunk (any length; a packed volume uses at most 8192 bytes)
// with an optimal parse over hash-chain matches. Deterministic.
std::vector<uint8_t> lz_compress(std::span<const uint8_t> data);

// Decodes a stream; nullopt when it is damaged (a distance of 0 or before
// the start, or more output than `limit`).
std::optional<std::vector<uint8_t>> lz_decompress(std::span<const uint8_t> stream,
                                                  std::size_t limit = kChunkSize);

// The smallest buffer in which the stream decodes in place: stored at the
// buffer's top end, the output growing from its bottom, no unread input
// overwritten. The reader's chunk buffer holds 8216 bytes.
std::size_t lz_inplace_size(std::span<const uint8_t> stream);

}  // namespace hdx
