// The LZ coding of one chunk of a packed volume.
//
//   group   flag byte, then up to 8 items, described by its bits from bit 0 up
//   bit 1   literal: one byte, copied to the output
//   bit 0   match: two bytes b1 b2
//             distance = (b2 & 0xF0) * 16 + b1      (1..4095 back)
//             length   = (b2 & 0x0F) + 3            (3..18 bytes)
//           copied a byte at a time, so a distance below the length repeats
//           the last `distance` bytes
//
// The data may end anywhere, also in the middle of a group; the flag bits left
// over are ignored. Matches reach back only into the same chunk's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumo {

// Decodes `in` into `out`; the number of bytes produced, or nothing when the
// data is damaged: a match of distance 0 or reaching before the start of the
// output, a match cut off after its first byte, or more output than `out`
// holds. Never reads or writes outside the two spans, which must not
// overlap; bytes of `out` past the length returned may have been written.
// Takes the fastest path the processor has.
std::optional<std::size_t> lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// The ways of decoding, all giving the same result: `portable` runs
// anywhere, `vector` needs x86-64 with AVX2 and decodes a group of eight
// items at a time. Named so that tests can check each of them.
enum class LzPath { portable, vector };
bool lz_path_supported(LzPath path);
// The same by the path given, which must be supported.
std::optional<std::size_t> lz_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, LzPath path);

}  // namespace lumo
