/*
 * Turns document sizes and names into the offsets, hash slots and chain links of a volume. The
 * offsets from layout_offsets feed volume_head, whose `next` values set_chain_field then stores in
 * the documents.
 */
#include "volume_writer.h"

#include "document_encoder.h"
#include "hdx/library.h"
#include "names.h"

namespace hdx {

std::vector<uint32_t> layout_offsets(const std::vector<std::size_t>& sizes) {
  std::vector<uint32_t> offsets;
  uint64_t at = kFirstDocOffset;
  for (std::size_t s : sizes) {
    // `at` is 64-bit, so an offset past 32 bits is caught here instead of wrapping in the cast
    // below.
    if (at + s + kDocAreaBase > 0x7FFFFFFF) throw BuildError("volume larger than 2 GB");
    offsets.push_back(uint32_t(at));
    at += s;
  }
  return offsets;
}

std::vector<uint8_t> volume_head(const std::array<uint8_t, 12>& preamble, const std::vector<std::string>& names,
                                 const std::vector<uint32_t>& offsets, std::vector<uint32_t>& next) {
  std::array<uint32_t, kSlots> slot{};
  std::array<int, kSlots> last{};  // the chain's last document so far
  last.fill(-1);
  next.assign(names.size(), 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t h = name_hash(names[i]) % kSlots;
    // With documents 0 and 2 in one slot, the slot gets offsets[0], next[0] gets offsets[2] and
    // next[2] stays 0.
    if (last[h] < 0)
      slot[h] = offsets[i];
    else
      next[std::size_t(last[h])] = offsets[i];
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
  return out;
}

// Big-endian, unlike the slots; the document must already hold all four bytes.
void set_chain_field(std::vector<uint8_t>& stored_document, uint32_t next) {
  for (int k = 0; k < 4; ++k) stored_document[kChainFieldAt + std::size_t(k)] = uint8_t(next >> (24 - 8 * k));
}

}  // namespace hdx
