// The chunk decoder on any bytes: it must end with a length or refuse the
// data, never reading or writing outside its spans. The input is also packed
// by the library writer's encoder, and decoding that must give the input back.
#include <array>
#include <cstdlib>
#include <span>

#include "hdx/lz.h"
#include "reader/library/lz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::array<std::uint8_t, 8192> out{};
  const std::span<const std::uint8_t> in(data, size);
  const auto n = lumo::lz_decode(in, out);
  if (n && *n > out.size()) std::abort();
  // Every path of the decoder gives the same result.
  static std::array<std::uint8_t, 8192> by_path{};
  for (const lumo::LzPath path : {lumo::LzPath::portable, lumo::LzPath::vector}) {
    if (!lumo::lz_path_supported(path)) continue;
    const auto m = lumo::lz_decode(in, by_path, path);
    if (m != n || (n && !std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n), by_path.begin())))
      std::abort();
  }
  // The writer reads the same format through its own entry: both agree on what the data says.
  const auto other = hdx::lz_decompress(in, out.size());
  if (n.has_value() != other.has_value()) std::abort();
  if (n && (other->size() != *n || !std::equal(other->begin(), other->end(), out.begin()))) std::abort();

  const std::span<const std::uint8_t> plain = in.first(std::min(size, out.size()));
  const std::vector<std::uint8_t> packed = hdx::lz_compress(plain);
  const auto back = lumo::lz_decode(packed, out);
  if (!back || *back != plain.size() || !std::equal(plain.begin(), plain.end(), out.begin())) std::abort();
  return 0;
}
