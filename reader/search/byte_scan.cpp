/*
 * Two of the scans test whole lanes of 16 bytes while a full one is left, then finish the tail
 * byte by byte; without SSE2 the byte loop does all the work. The single-byte search is left to
 * memchr. No load reaches past the given size, and a scan that runs out of bytes returns that
 * size.
 */
#include "reader/search/byte_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumo {

#if defined(__SSE2__)
namespace {

constexpr std::size_t kLane = 16;

__m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bits of the lanes set in `hits`, lowest lane in bit 0.
unsigned lanes(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }

}  // namespace
#endif

// The wanted byte must hold every bit of the mask, or nothing can match: with mask 0x20 and want
// 0x61, both 0x41 and 0x61 are found.
std::size_t find_masked(const std::uint8_t* bytes, std::size_t size, std::uint8_t mask, std::uint8_t want) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i m = _mm_set1_epi8(static_cast<char>(mask));
  const __m128i w = _mm_set1_epi8(static_cast<char>(want));
  for (; i + kLane <= size; i += kLane) {
    if (const unsigned hit = lanes(_mm_cmpeq_epi8(_mm_or_si128(load(bytes + i), m), w)))
      return i + static_cast<std::size_t>(std::countr_zero(hit));
  }
#endif
  for (; i < size; ++i)
    if ((bytes[i] | mask) == want) return i;
  return size;
}

std::size_t find_byte(const std::uint8_t* bytes, std::size_t size, std::uint8_t want) {
  const void* found = size == 0 ? nullptr : std::memchr(bytes, want, size);
  return found == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
}

std::size_t text_run_length(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Compared as signed bytes, 0x20-0x7F are exactly those above 0x1F.
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i record = _mm_set1_epi8(0x1E);
  for (; i + kLane <= size; i += kLane) {
    const __m128i v = load(bytes + i);
    const unsigned in_run = lanes(_mm_or_si128(_mm_cmpgt_epi8(v, low), _mm_cmpeq_epi8(v, record)));
    // The lowest clear bit is the first byte outside the run: 0xFFF7 has three ones below it,
    // giving i + 3.
    if (in_run != 0xFFFF) return i + static_cast<std::size_t>(std::countr_one(in_run));
  }
#endif
  for (; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    if (!((b >= 0x20 && b <= 0x7F) || b == 0x1E)) return i;
  }
  return size;
}

}  // namespace lumo
