// CRC-16 by carry-less multiplication folding (x86 PCLMULQDQ, 128-bit, and
// VPCLMULQDQ, 256-bit). Gives exactly the results of crc16_update. Only call
// a form after path_supported (crc16_fast.h) said the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace checkhdx {

#if defined(__x86_64__) || defined(__i386__)
#define CHECKHDX_HAVE_CLMUL 1
std::uint16_t crc16_clmul128(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);
std::uint16_t crc16_clmul256(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);
#endif

}  // namespace checkhdx
