// CRC-16 of the verification trailer: the reflected CRC with polynomial
// 0xA001 (0x8005 bit-reversed), initial value 0, no final inversion.
// This is the classic one-lookup-per-byte form; crc16_fast.h holds the
// faster equivalents that the verifier uses on large files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace checkhdx {

// Entry i is the CRC register after feeding the single byte i into a
// register of 0. Filled by build_crc16_table.
extern std::array<std::uint16_t, 256> crc16_table;

void build_crc16_table();

// The CRC after the bytes, one table lookup per byte; a count of 0 returns
// crc unchanged. A file is covered by starting from 0 and feeding its bytes
// in runs of any size, in order.
std::uint16_t crc16_update(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);

}  // namespace checkhdx
