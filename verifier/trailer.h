// The verification trailer, the last 14 bytes of every distributed file:
//
//   offset  0   1   2   3   4   5   6   7   8   9   10   11   12    13
//         +---------------+-----------------------+----+----+-----+-----+
//         | 00  00  00  0A|  c   1   c   r   c   :| lo | hi | ~lo | ~hi |
//         +---------------+-----------------------+----+----+-----+-----+
//           10, big-endian  tag "c1crc:"            CRC-16    inverted
//
// The CRC-16 covers every byte of the file before the trailer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace checkhdx {

inline constexpr std::size_t kTrailerSize = 14;
using Trailer = std::array<std::uint8_t, kTrailerSize>;

inline constexpr std::array<std::uint8_t, 10> kTrailerHead = {0x00, 0x00, 0x00, 0x0A, 'c', '1', 'c', 'r', 'c', ':'};

// True when the head is exact and bytes 12 and 13 invert bytes 10 and 11.
bool trailer_valid(const Trailer& trailer);

// Byte 10 + 256 * byte 11.
std::uint16_t stored_crc(const Trailer& trailer);

}  // namespace checkhdx
