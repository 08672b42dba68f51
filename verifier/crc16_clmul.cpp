// Folding, in short. The CRC-16 polynomial P has degree 16; G = x^16 * P has
// degree 32 and is a multiple of P, so data congruent modulo G have the same
// CRC-16. The data are taken as 128-bit lanes, loaded little-endian: in this
// reflected order bit i of a lane is the coefficient of x^(127 - i) within it,
// so the low quadword L holds the higher-degree half and the lane is
// L * x^64 + H. Moving a lane D bits further along the data multiplies it by
// x^D, and
//
//     L * x^(64 + D) + H * x^D  ==  L * k(64 + D) + H * k(D)   (mod G)
//
// with k(e) = x^e mod G, of 32 bits: each product has at most 96 bits and
// fits in the lane again. XORing it into the lane found D bits further on leaves data of the
// same CRC. Folding everything into the last whole lane leaves 16 bytes whose
// CRC from 0, by the byte tables, is the CRC of the whole; the bytes after
// that lane follow by the tables too. The starting CRC is XORed into the first
// two data bytes, which is what feeding it through the register amounts to.
#include "verifier/crc16_clmul.h"

#if defined(CHECKHDX_HAVE_CLMUL)

#include <immintrin.h>

#include <array>

#include "verifier/crc16_slicing.h"

namespace checkhdx {
namespace {

// x^e mod G, coefficient j in bit j; G's low 32 bits are 0x80050000.
constexpr std::uint32_t x_power_mod_g(unsigned e) {
  std::uint64_t r = 1;
  for (unsigned i = 0; i < e; ++i) {
    r <<= 1;
    if ((r >> 32) != 0) r ^= 0x180050000ULL;
  }
  return static_cast<std::uint32_t>(r);
}

// k(e) as PCLMULQDQ needs it for reflected lanes: x * (x^(e-1) mod G), which
// is congruent to x^e, with the coefficient of x^(64 - m) in bit m. The
// product of a reflected half (bit i holding x^(63 - i)) with it then has in
// bit n the coefficient of x^(127 - n), the lane's own order.
constexpr std::uint64_t fold_constant(unsigned e) {
  const std::uint32_t r = x_power_mod_g(e - 1);
  std::uint64_t k = 0;
  for (unsigned j = 0; j < 32; ++j)
    if (((r >> j) & 1) != 0) k |= std::uint64_t{1} << (63 - j);
  return k;
}

// Low quadword multiplies L, high quadword multiplies H.
template <unsigned D>
struct FoldPair {
  static constexpr std::uint64_t low = fold_constant(64 + D);
  static constexpr std::uint64_t high = fold_constant(D);
};

__attribute__((target("pclmul,avx"))) inline __m128i fold_constants128(std::uint64_t low, std::uint64_t high) {
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

__attribute__((target("pclmul,avx"))) inline __m128i fold128(__m128i lane, __m128i k, __m128i next) {
  const __m128i a = _mm_clmulepi64_si128(lane, k, 0x00);
  const __m128i b = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(a, b), next);
}

__attribute__((target("pclmul,avx"))) inline __m128i load128(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds the remaining whole lanes into lane, then finishes with the tables.
__attribute__((target("pclmul,avx"))) std::uint16_t finish128(__m128i lane, const std::uint8_t* p, std::size_t count) {
  const __m128i k128 = fold_constants128(FoldPair<128>::low, FoldPair<128>::high);
  for (; count >= 16; p += 16, count -= 16) lane = fold128(lane, k128, load128(p));
  std::array<std::uint8_t, 16> last{};
  _mm_storeu_si128(reinterpret_cast<__m128i*>(last.data()), lane);
  const std::uint16_t crc = crc16_slice16(0, last.data(), last.size());
  return crc16_slice16(crc, p, count);
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i fold256(__m256i lanes, __m256i k, __m256i next) {
  const __m256i a = _mm256_clmulepi64_epi128(lanes, k, 0x00);
  const __m256i b = _mm256_clmulepi64_epi128(lanes, k, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(a, b), next);
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i load256(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

// Eight lanes of 16 bytes in flight, each folded 1024 bits ahead per step.
__attribute__((target("pclmul,avx"))) std::uint16_t crc16_clmul128(std::uint16_t crc, const std::uint8_t* p,
                                                                   std::size_t count) {
  if (count < 128) return crc16_slice16(crc, p, count);
  const __m128i k1024 = fold_constants128(FoldPair<1024>::low, FoldPair<1024>::high);
  const __m128i k128 = fold_constants128(FoldPair<128>::low, FoldPair<128>::high);
  __m128i x0 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(crc));
  __m128i x1 = load128(p + 16), x2 = load128(p + 32), x3 = load128(p + 48);
  __m128i x4 = load128(p + 64), x5 = load128(p + 80), x6 = load128(p + 96);
  __m128i x7 = load128(p + 112);
  for (p += 128, count -= 128; count >= 128; p += 128, count -= 128) {
    x0 = fold128(x0, k1024, load128(p));
    x1 = fold128(x1, k1024, load128(p + 16));
    x2 = fold128(x2, k1024, load128(p + 32));
    x3 = fold128(x3, k1024, load128(p + 48));
    x4 = fold128(x4, k1024, load128(p + 64));
    x5 = fold128(x5, k1024, load128(p + 80));
    x6 = fold128(x6, k1024, load128(p + 96));
    x7 = fold128(x7, k1024, load128(p + 112));
  }
  __m128i lane = fold128(x0, k128, x1);
  lane = fold128(lane, k128, x2);
  lane = fold128(lane, k128, x3);
  lane = fold128(lane, k128, x4);
  lane = fold128(lane, k128, x5);
  lane = fold128(lane, k128, x6);
  lane = fold128(lane, k128, x7);
  return finish128(lane, p, count);
}

// Eight registers of two lanes (256 bytes) in flight, each folded 2048 bits
// ahead per step; at the end the registers fold 256 bits at a time into one,
// and its two lanes into one.
__attribute__((target("avx2,vpclmulqdq,pclmul"))) std::uint16_t crc16_clmul256(std::uint16_t crc, const std::uint8_t* p,
                                                                               std::size_t count) {
  if (count < 256) return crc16_clmul128(crc, p, count);
  const __m128i k2048x = fold_constants128(FoldPair<2048>::low, FoldPair<2048>::high);
  const __m128i k256x = fold_constants128(FoldPair<256>::low, FoldPair<256>::high);
  const __m256i k2048 = _mm256_broadcastsi128_si256(k2048x);
  const __m256i k256 = _mm256_broadcastsi128_si256(k256x);
  __m256i y0 = _mm256_xor_si256(load256(p), _mm256_set_epi64x(0, 0, 0, crc));
  __m256i y1 = load256(p + 32), y2 = load256(p + 64), y3 = load256(p + 96);
  __m256i y4 = load256(p + 128), y5 = load256(p + 160), y6 = load256(p + 192);
  __m256i y7 = load256(p + 224);
  for (p += 256, count -= 256; count >= 256; p += 256, count -= 256) {
    y0 = fold256(y0, k2048, load256(p));
    y1 = fold256(y1, k2048, load256(p + 32));
    y2 = fold256(y2, k2048, load256(p + 64));
    y3 = fold256(y3, k2048, load256(p + 96));
    y4 = fold256(y4, k2048, load256(p + 128));
    y5 = fold256(y5, k2048, load256(p + 160));
    y6 = fold256(y6, k2048, load256(p + 192));
    y7 = fold256(y7, k2048, load256(p + 224));
  }
  __m256i lanes = fold256(y0, k256, y1);
  lanes = fold256(lanes, k256, y2);
  lanes = fold256(lanes, k256, y3);
  lanes = fold256(lanes, k256, y4);
  lanes = fold256(lanes, k256, y5);
  lanes = fold256(lanes, k256, y6);
  lanes = fold256(lanes, k256, y7);
  const __m128i k128 = fold_constants128(FoldPair<128>::low, FoldPair<128>::high);
  const __m128i lane = fold128(_mm256_castsi256_si128(lanes), k128, _mm256_extracti128_si256(lanes, 1));
  return finish128(lane, p, count);
}

}  // namespace checkhdx

#endif  // CHECKHDX_HAVE_CLMUL
