// Scans over raw text sixteen bytes at a time, which the search runs before
// comparing a pattern byte by byte: most bytes of a document can be passed
// over without being folded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo {

// The index of the first byte b of bytes[0, size) with (b | mask) == want;
// size when there is none. A mask of 0x20 finds a letter in either case.
std::size_t find_masked(const std::uint8_t* bytes, std::size_t size, std::uint8_t mask, std::uint8_t want);

// The index of the first byte equal to `want`; size when there is none.
std::size_t find_byte(const std::uint8_t* bytes, std::size_t size, std::uint8_t want);

// The length of the leading run of bytes 0x20-0x7F and 0x1E, at most size.
std::size_t text_run_length(const std::uint8_t* bytes, std::size_t size);

}  // namespace lumo
