// Pieces of the library file formats for tests that make their own files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {

inline constexpr std::size_t kDocAreaBase = 530;  // volume offset of document offset 0
inline constexpr std::size_t kSlots = 128;        // hash slots of a volume's name directory

// The hash of a document name; a volume's directory uses name_hash % 128.
uint16_t name_hash(std::string_view name);

// Packs the logical contents of a volume into the packed container (chunk
// table, chunk records of up to 8192 LZ-coded bytes). `name` is for messages;
// throws BuildError when a chunk does not compress enough to be stored.
std::vector<uint8_t> pack_volume(std::span<const uint8_t> logical, const std::string& name = "volume");

}  // namespace hdx
