#include "volume_writer.h"

#include "document_encoder.h"
#include "hdx/library.h"
#include "names.h"

namespace hdx {

std::vector<uint32_t> layout_offsets(const std::vector<std::size_t>& sizes) {
  std::vector<uint32_t> offsets;
  uint64_t at = kFirstDocOffset;
  for (std::size_t s : sizes) {
    if (at + s + kDocAreaBase > 0x7FFFFFFF) throw BuildError("volume larger than 2 GB");
    offsets.push_back(uint32_t(at));
    at += s;
  }
  return offsets;
}

std::vector<uint8_t> volume_image(const std::array<uint8_t, 12>& preamble, std::vector<StoredDocument> docs) {
  std::vector<std::size_t> sizes;
  for (const auto& d : docs) sizes.push_back(d.bytes.size());
  const std::vector<uint32_t> offsets = layout_offsets(sizes);

  std::array<uint32_t, kSlots> slot{};
  std::array<int, kSlots> last{};  // the chain's last document so far
  last.fill(-1);
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const std::size_t h = name_hash(docs[i].name) % kSlots;
    if (last[h] < 0) {
      slot[h] = offsets[i];
    } else {
      auto& prev = docs[std::size_t(last[h])].bytes;
      const uint32_t v = offsets[i];
      prev[kChainFieldAt] = uint8_t(v >> 24);
      prev[kChainFieldAt + 1] = uint8_t(v >> 16);
      prev[kChainFieldAt + 2] = uint8_t(v >> 8);
      prev[kChainFieldAt + 3] = uint8_t(v);
    }
    last[h] = int(i);
  }

  std::vector<uint8_t> out(preamble.begin(), preamble.end());
  const uint32_t v = 2 + 4 * kSlots;
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  out.push_back(0);
  out.push_back(0);
  for (uint32_t s : slot)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(s >> (8 * k)));
  out.insert(out.end(), kFirstDocOffset, 0);
  for (const auto& d : docs) out.insert(out.end(), d.bytes.begin(), d.bytes.end());
  return out;
}

}  // namespace hdx
