// A volume file, plain or (as its logical contents) packed:
//
//   0    12         preamble (not read by the reader)
//   12   4          V = 514: length of the directory record after this field
//   16   2          0
//   18   128 x 4    hash slots: little-endian offset of the first document
//                   of each name_hash % 128 chain, 0 for none
//   530  ...        document area: 4 zero bytes (offset 0 names no
//                   document), then the documents one after the other; each
//                   document's bytes 16..19 hold the offset of the next
//                   document of its chain (big-endian), 0 at the chain's end
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hdx/format.h"

namespace hdx {

inline constexpr uint32_t kFirstDocOffset = 4;

// The offsets documents of these sizes get, in order.
std::vector<uint32_t> layout_offsets(const std::vector<std::size_t>& sizes);

// The bytes before the first document of a volume (preamble, directory
// record, hash slots, the 4 zero bytes), for documents of these names (code
// page 437) at these offsets, linked into the hash chains in their order;
// `next` gets each document's chain field, the offset of the next document
// of its chain (0 at the chain's end), for set_chain_field. The documents
// follow one after the other.
std::vector<uint8_t> volume_head(const std::array<uint8_t, 12>& preamble, const std::vector<std::string>& names,
                                 const std::vector<uint32_t>& offsets, std::vector<uint32_t>& next);
void set_chain_field(std::vector<uint8_t>& stored_document, uint32_t next);

}  // namespace hdx
