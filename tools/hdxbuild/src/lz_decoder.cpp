// LZ decoding for the builder: the reader's decoder, which `hdxbuild
// extract`, the index and the encoder's tests read packed chunks with, and
// the walk that works out how much room a stream needs to decode in place.
#include <algorithm>

#include "hdx/lz.h"
#include "reader/library/lz_decoder.h"

namespace hdx {

std::optional<std::vector<uint8_t>> lz_decompress(std::span<const uint8_t> stream, std::size_t limit) {
  // No item gives more than 9 bytes a byte of the stream (a longest match
  // in two), so a buffer of that size is never the limit that stops it.
  constexpr std::size_t kMostPerByte = kMaxMatch / 2;
  const std::size_t room = stream.size() > limit / kMostPerByte ? limit : stream.size() * kMostPerByte;
  std::vector<uint8_t> out(room);
  const auto produced = lumo::lz_decode(stream, out);
  if (!produced) return std::nullopt;
  out.resize(*produced);
  return out;
}

std::size_t lz_inplace_size(std::span<const uint8_t> stream) {
  // Output byte p may be written once input up to c has been read when
  // p < buffer - stream.size() + c; the worst item end decides. Only the
  // counts matter here, so the items are walked without being copied.
  std::size_t worst = 0;  // max(produced - consumed), clamped at 0
  std::size_t pos = 0;
  std::size_t produced = 0;
  while (pos < stream.size()) {
    const uint8_t flags = stream[pos++];
    for (int bit = 0; bit < 8 && pos < stream.size(); ++bit) {
      if (flags & (1u << bit)) {
        ++pos;
        ++produced;
      } else {
        // A damaged stream is measured up to where it stops decoding.
        if (pos + 2 > stream.size()) return worst + stream.size();
        const std::size_t distance = (stream[pos + 1] & 0xF0u) * 16 + stream[pos];
        if (distance == 0 || distance > produced) return worst + stream.size();
        produced += (stream[pos + 1] & 0x0Fu) + kMinMatch;
        pos += 2;
      }
      if (produced > pos) worst = std::max(worst, produced - pos);
    }
  }
  return worst + stream.size();
}

}  // namespace hdx
