// LZ decoder: the reference for the encoder's tests and the reader of
// packed volumes that `hdxbuild extract` uses.
#include <algorithm>

#include "hdx/lz.h"

namespace hdx {
namespace {

// Walks the stream; `on_item(produced, consumed)` after every item. Returns
// false when the stream is damaged.
template <typename OnItem>
bool walk(std::span<const uint8_t> in, std::size_t limit, std::vector<uint8_t>* out,
          OnItem on_item) {
  std::size_t pos = 0;
  std::size_t produced = 0;
  while (pos < in.size()) {
    const uint8_t flags = in[pos++];
    for (int bit = 0; bit < 8 && pos < in.size(); ++bit) {
      if (flags & (1u << bit)) {
        if (produced + 1 > limit) return false;
        if (out) out->push_back(in[pos]);
        ++pos;
        ++produced;
      } else {
        if (pos + 2 > in.size()) return false;
        const unsigned b1 = in[pos];
        const unsigned b2 = in[pos + 1];
        pos += 2;
        const std::size_t dist = (b2 & 0xF0u) * 16 + b1;
        const std::size_t len = (b2 & 0x0Fu) + kMinMatch;
        if (dist == 0 || dist > produced || produced + len > limit) return false;
        if (out) {
          for (std::size_t k = 0; k < len; ++k) out->push_back((*out)[out->size() - dist]);
        }
        produced += len;
      }
      on_item(produced, pos);
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> lz_decompress(std::span<const uint8_t> stream,
                                                  std::size_t limit) {
  std::vector<uint8_t> out;
  out.reserve(std::min(limit, stream.size() * 9));
  if (!walk(stream, limit, &out, [](std::size_t, std::size_t) {})) return std::nullopt;
  return out;
}

std::size_t lz_inplace_size(std::span<const uint8_t> stream) {
  // Output byte p may be written once input up to c has been read when
  // p < buffer - stream.size() + c; the worst item end decides.
  std::size_t worst = 0;  // max(produced - consumed), clamped at 0
  walk(stream, std::size_t(-1), nullptr, [&](std::size_t produced, std::size_t consumed) {
    if (produced > consumed) worst = std::max(worst, produced - consumed);
  });
  return worst + stream.size();
}

}  // namespace hdx
