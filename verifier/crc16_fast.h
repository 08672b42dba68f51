// The ways of computing the CRC-16, all with the same results, and the choice
// of the fastest one this processor runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace checkhdx {

enum class CrcPath {
  table,     // one lookup per byte (crc16_update; needs build_crc16_table)
  slice16,   // sixteen bytes per step through sixteen tables, any processor
  clmul128,  // PCLMULQDQ folding (VEX-encoded, so with AVX) beside slicing
  clmul256,  // VPCLMULQDQ folding on 256-bit registers
};

inline constexpr CrcPath kAllPaths[] = {CrcPath::table, CrcPath::slice16, CrcPath::clmul128, CrcPath::clmul256};

std::string_view path_name(CrcPath path);
std::optional<CrcPath> path_from_name(std::string_view name);
bool path_supported(CrcPath path);
CrcPath best_path();

std::uint16_t crc16_compute(CrcPath path, std::uint16_t crc, std::span<const std::uint8_t> bytes);

}  // namespace checkhdx
