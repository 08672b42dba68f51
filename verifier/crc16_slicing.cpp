#include "verifier/crc16_slicing.h"

#include <array>

namespace checkhdx {
namespace {

using SliceTables = std::array<std::array<std::uint16_t, 256>, 16>;

// tables[k][i] is the CRC register after feeding byte i and then k zero
// bytes into a register of 0; tables[0] is the classic byte table.
constexpr SliceTables make_slice_tables() {
  SliceTables tables{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned reg = i;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) != 0 ? (reg >> 1) ^ 0xA001 : reg >> 1;
    tables[0][i] = static_cast<std::uint16_t>(reg);
  }
  for (std::size_t k = 1; k < 16; ++k)
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint16_t prev = tables[k - 1][i];
      tables[k][i] = static_cast<std::uint16_t>((prev >> 8) ^ tables[0][prev & 0xFF]);
    }
  return tables;
}

constexpr SliceTables kSliceTables = make_slice_tables();

// One step over 16 bytes. The register's two bytes are XORed into the first
// two bytes; byte j then still has 15 - j bytes to pass through.
inline std::uint16_t slice16_step(std::uint16_t crc, const std::uint8_t* p) {
  const SliceTables& t = kSliceTables;
  return static_cast<std::uint16_t>(t[15][p[0] ^ (crc & 0xFF)] ^ t[14][p[1] ^ (crc >> 8)] ^ t[13][p[2]] ^ t[12][p[3]] ^
                                    t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^
                                    t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
}

}  // namespace

std::uint16_t crc16_slice16(std::uint16_t crc, const std::uint8_t* p, std::size_t count) {
  for (; count >= 16; p += 16, count -= 16) crc = slice16_step(crc, p);
  while (count-- > 0) crc = static_cast<std::uint16_t>(kSliceTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace checkhdx
