// Slicing-by-16 CRC-16: sixteen bytes per step through sixteen tables, the
// portable fast path. Gives exactly the results of crc16_update.
#pragma once

#include <cstddef>
#include <cstdint>

namespace checkhdx {

std::uint16_t crc16_slice16(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);

}  // namespace checkhdx
