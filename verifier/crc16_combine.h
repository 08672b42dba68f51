// Joining the CRCs of consecutive runs, so that the runs of one file can be
// computed apart and in any order.
#pragma once

#include <cstdint>

namespace checkhdx {

// The register after feeding count zero bytes into a register holding crc,
// in a number of steps that grows with the number of bits of count.
std::uint16_t crc16_after_zeros(std::uint16_t crc, std::uint64_t count);

// The CRC of run A followed by run B, from the CRC of A (from any start),
// the CRC of B from 0, and the length of B. The CRC is linear: feeding B into
// a register holding crc_a gives what feeding zeros gives, XOR crc_b.
inline std::uint16_t crc16_combine(std::uint16_t crc_a, std::uint16_t crc_b, std::uint64_t length_b) {
  return static_cast<std::uint16_t>(crc16_after_zeros(crc_a, length_b) ^ crc_b);
}

}  // namespace checkhdx
