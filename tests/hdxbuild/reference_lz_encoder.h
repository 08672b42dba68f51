// The LZ encoder as it was before the binary-tree match finder: hash chains
// tried to a depth of 64 per position, then the same cheapest parse. The
// encoder's streams must never be longer than this one's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hdx::testing {

std::vector<uint8_t> reference_lz_compress(std::span<const uint8_t> data);

}  // namespace hdx::testing
