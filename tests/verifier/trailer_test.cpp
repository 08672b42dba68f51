/*
 * Checks that a trailer made from a CRC validates and gives that CRC back, and that flipping the
 * low bit of a byte, at each position in turn, makes it invalid.
 */
#include "verifier/trailer.h"

#include <gtest/gtest.h>

#include "verifier/trailer_stamp.h"

namespace checkhdx {
namespace {

TEST(Trailer, MadeTrailerIsValidAndStoresItsCrcLowByteFirst) {
  for (std::uint16_t crc : {0x0000, 0x1234, 0xBB3D, 0xFFFF}) {
    const Trailer trailer = make_trailer(crc);
    EXPECT_TRUE(trailer_valid(trailer)) << crc;
    EXPECT_EQ(stored_crc(trailer), crc);
  }
  // 0xBB3D is stored in bytes 10 and 11 as 3D BB, followed by their complements C2 44.
  const Trailer expected = {0x00, 0x00, 0x00, 0x0A, 0x63, 0x31, 0x63, 0x72, 0x63, 0x3A, 0x3D, 0xBB, 0xC2, 0x44};
  EXPECT_EQ(make_trailer(0xBB3D), expected);
}

TEST(Trailer, EveryDamagedByteMakesItInvalid) {
  const Trailer good = make_trailer(0x9738);
  for (std::size_t at = 0; at < kTrailerSize; ++at) {
    Trailer damaged = good;
    damaged[at] ^= 0x01;
    // Bytes 10 and 11 alone may change only together with their inverses.
    EXPECT_FALSE(trailer_valid(damaged)) << "byte " << at;
  }
  EXPECT_FALSE(trailer_valid(Trailer{}));
}

}  // namespace
}  // namespace checkhdx
