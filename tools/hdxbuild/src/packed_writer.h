// The packed container of a volume (all numbers little-endian):
//
//   0         4 x (n+1)   chunk table: file position of each chunk record,
//                         then the position just past the last one
//   entry k   record k:   position(4) length(2) logical position k*8192 (4)
//                         unpacked length(2, 8192 but for the last chunk)
//                         LZ data of the chunk
//
// A record must fit the reader's 8216-byte chunk buffer and decode in it in
// place.
#pragma once

#include "hdx/format.h"

namespace hdx {

inline constexpr std::size_t kChunkBuffer = 8216;
inline constexpr std::size_t kChunkHeader = 12;

// pack_volume (hdx/format.h) compresses chunks in parallel; the result does
// not depend on the thread count.

}  // namespace hdx
