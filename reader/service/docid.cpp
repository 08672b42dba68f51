/*
 * Packs a document's kind and location into fixed bytes and unpacks them. The makers clear the
 * block first, since docid_same compares every byte and leftovers would make equal references
 * differ.
 */
#include "reader/service/docid.h"

#include <algorithm>
#include <cstring>

#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

std::string_view DocId::file_name() const {
  const auto* start = reinterpret_cast<const char*>(bytes.data() + 1);
  // The view points into this DocId and must not outlive it.
  return std::string_view(start, strnlen(start, bytes.size() - 1));
}

void docid_clear(DocId& id) { id.bytes.fill(0); }
void docid_copy(DocId& dest, const DocId& source) { dest.bytes = source.bytes; }
bool docid_same(const DocId& a, const DocId& b) { return a.bytes == b.bytes; }

void docid_make(DocId& dest, const std::uint8_t* volume_and_offset) {
  docid_clear(dest);
  dest.bytes[0] = kDocidVolume;
  std::memcpy(dest.bytes.data() + 1, volume_and_offset, 6);
}

DocId docid_for(std::uint16_t volume, std::uint32_t offset) {
  // Volume 0x0102 with offset 0x0A0B becomes 01 02 00 00 0A 0B.
  const std::uint8_t six[6] = {static_cast<std::uint8_t>(volume >> 8),  static_cast<std::uint8_t>(volume),
                               static_cast<std::uint8_t>(offset >> 24), static_cast<std::uint8_t>(offset >> 16),
                               static_cast<std::uint8_t>(offset >> 8),  static_cast<std::uint8_t>(offset)};
  DocId id;
  docid_make(id, six);
  return id;
}

bool docid_make_file(DocId& dest, std::string_view name) {
  docid_clear(dest);
  dest.bytes[0] = kDocidPlainFile;
  // The last byte stays zero from the clear, so file_name finds an end even for a cut name.
  const std::size_t room = dest.bytes.size() - 2;  // kind byte and the NUL
  const std::size_t n = std::min(name.size(), room);
  std::memcpy(dest.bytes.data() + 1, name.data(), n);
  return n == name.size();
}

// Another kind also gives 0, so only kind() tells that from a stored 0.
std::uint16_t docid_volume(const DocId& id) { return id.kind() == kDocidVolume ? get_be16(id.bytes.data() + 1) : 0; }

std::uint32_t docid_offset(const DocId& id) { return id.kind() == kDocidVolume ? get_be32(id.bytes.data() + 3) : 0; }

}  // namespace lumo
