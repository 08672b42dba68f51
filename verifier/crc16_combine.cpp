// A register is a polynomial modulo P, the coefficient of x^(15 - i) in bit i
// (the reflected order in which bits are fed). Feeding a zero bit multiplies
// it by x, and a zero byte by x^8; count zero bytes multiply it by
// x^(8 * count), which squaring builds from x^8, x^16, x^32, ...
#include "verifier/crc16_combine.h"

namespace checkhdx {
namespace {

constexpr std::uint16_t kOne = 0x8000;       // x^0
constexpr std::uint16_t kZeroByte = 0x0080;  // x^8

constexpr std::uint16_t times_x(std::uint16_t a) {
  return static_cast<std::uint16_t>((a & 1) != 0 ? (a >> 1) ^ 0xA001 : a >> 1);
}

// a * b mod P: b * x^d summed over the terms x^d of a.
constexpr std::uint16_t multiply(std::uint16_t a, std::uint16_t b) {
  std::uint16_t product = 0;
  for (unsigned degree = 0; degree < 16; ++degree, b = times_x(b))
    if (((a >> (15 - degree)) & 1) != 0) product ^= b;
  return product;
}

static_assert(multiply(kOne, 0x1234) == 0x1234 && multiply(0x1234, kOne) == 0x1234);

}  // namespace

std::uint16_t crc16_after_zeros(std::uint16_t crc, std::uint64_t count) {
  std::uint16_t factor = kOne;  // x^(8 * the bits of count used so far)
  for (std::uint16_t power = kZeroByte; count != 0; count >>= 1, power = multiply(power, power))
    if ((count & 1) != 0) factor = multiply(factor, power);
  return multiply(crc, factor);
}

}  // namespace checkhdx
