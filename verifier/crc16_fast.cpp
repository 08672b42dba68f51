/*
 * Names the CRC methods, tests which of them the processor can run and sends each computation to
 * the chosen one. A path has to pass path_supported before crc16_compute gets it, because the
 * dispatch does not test the processor again.
 */
#include "verifier/crc16_fast.h"

#include "verifier/crc16_clmul.h"
#include "verifier/crc16_slicing.h"
#include "verifier/crc16_table.h"

namespace checkhdx {

std::string_view path_name(CrcPath path) {
  switch (path) {
    case CrcPath::table:
      return "table";
    case CrcPath::slice16:
      return "slice16";
    case CrcPath::clmul128:
      return "clmul128";
    case CrcPath::clmul256:
      return "clmul256";
  }
  return "?";
}

// The match is exact and case-sensitive; a name that is found may still be a path this processor
// lacks.
std::optional<CrcPath> path_from_name(std::string_view name) {
  for (CrcPath path : kAllPaths)
    if (path_name(path) == name) return path;
  return std::nullopt;
}

bool path_supported(CrcPath path) {
  switch (path) {
    case CrcPath::table:
    case CrcPath::slice16:
      return true;
#if defined(CHECKHDX_HAVE_CLMUL)
    case CrcPath::clmul128:
      return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("avx");
    // Includes the 128-bit test because crc16_clmul256 passes runs under 256 bytes to
    // crc16_clmul128.
    case CrcPath::clmul256:
      // avx2 is only reported when the system also saves the 256-bit state.
      return path_supported(CrcPath::clmul128) && __builtin_cpu_supports("avx2") &&
             __builtin_cpu_supports("vpclmulqdq");
#else
    case CrcPath::clmul128:
    case CrcPath::clmul256:
      return false;
#endif
  }
  return false;
}

// Tries the widest form first; table is never picked, so the result needs no build_crc16_table
// call.
CrcPath best_path() {
  for (CrcPath path : {CrcPath::clmul256, CrcPath::clmul128})
    if (path_supported(path)) return path;
  return CrcPath::slice16;
}

std::uint16_t crc16_compute(CrcPath path, std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  switch (path) {
    case CrcPath::table:
      return crc16_update(crc, bytes.data(), bytes.size());
    case CrcPath::slice16:
      return crc16_slice16(crc, bytes.data(), bytes.size());
#if defined(CHECKHDX_HAVE_CLMUL)
    case CrcPath::clmul128:
      return crc16_clmul128(crc, bytes.data(), bytes.size());
    case CrcPath::clmul256:
      return crc16_clmul256(crc, bytes.data(), bytes.size());
#else
    case CrcPath::clmul128:
    case CrcPath::clmul256:
      break;
#endif
  }
  // Builds without the folding code land here for both clmul paths and get the same CRC by
  // slicing.
  return crc16_slice16(crc, bytes.data(), bytes.size());
}

}  // namespace checkhdx
