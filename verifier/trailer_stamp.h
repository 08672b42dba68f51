// Making a trailer, for build steps and tests: checkhdx itself never writes
// one. make_trailer(crc16_compute(best_path(), 0, contents)) is the 14 bytes
// to append to contents.
#pragma once

#include <algorithm>
#include <cstdint>

#include "verifier/trailer.h"

namespace checkhdx {

inline Trailer make_trailer(std::uint16_t crc) {
  Trailer trailer{};
  std::copy(kTrailerHead.begin(), kTrailerHead.end(), trailer.begin());
  trailer[10] = static_cast<std::uint8_t>(crc & 0xFF);
  trailer[11] = static_cast<std::uint8_t>(crc >> 8);
  trailer[12] = static_cast<std::uint8_t>(~trailer[10]);
  trailer[13] = static_cast<std::uint8_t>(~trailer[11]);
  return trailer;
}

}  // namespace checkhdx
