/*
 * Recognizes a trailer and decodes its CRC; decoding checks nothing, so validate first.
 */
#include "verifier/trailer.h"

#include <algorithm>

namespace checkhdx {

bool trailer_valid(const Trailer& trailer) {
  // Without the casts, ~ gives a negative int that equals no byte.
  return std::equal(kTrailerHead.begin(), kTrailerHead.end(), trailer.begin()) &&
         trailer[12] == static_cast<std::uint8_t>(~trailer[10]) &&
         trailer[13] == static_cast<std::uint8_t>(~trailer[11]);
}

// Bytes 0x34, 0x12 give 0x1234.
std::uint16_t stored_crc(const Trailer& trailer) { return static_cast<std::uint16_t>(trailer[10] + 256 * trailer[11]); }

}  // namespace checkhdx
