#include "verifier/crc16_table.h"

namespace checkhdx {

std::array<std::uint16_t, 256> crc16_table{};

// The table is linear (entry of a XOR b is entry a XOR entry b), so each entry
// is the XOR of the entries of its set bits; v walks through the entries of
// the single bits 1, 2, 4, ..., 128.
void build_crc16_table() {
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t entry = 0;
    std::uint16_t v = 0xC0C1;
    for (unsigned m = 1; m <= 128; m <<= 1) {
      if ((i & m) != 0) entry ^= v;
      v = static_cast<std::uint16_t>((v * 2) ^ 0x4003);
    }
    crc16_table[i] = entry;
  }
}

std::uint16_t crc16_update(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    crc = static_cast<std::uint16_t>(crc16_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace checkhdx
