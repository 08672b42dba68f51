// The 64-byte document reference.
//
//   byte 0      kind: '1' a document in a volume, '2' a plain text file,
//               '3' the in-memory document (the Search Buffer)
//   kind '1'    bytes 1-2 volume number, bytes 3-6 offset in the volume,
//               both big-endian; the rest zero
//   kind '2'    the file name from byte 1, NUL-terminated; the rest zero
//
// A docid is always built on a cleared one and compared over all 64 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumo {

inline constexpr char kDocidVolume = '1';
inline constexpr char kDocidPlainFile = '2';
inline constexpr char kDocidMemory = '3';

struct DocId {
  std::array<std::uint8_t, 64> bytes{};

  char kind() const { return static_cast<char>(bytes[0]); }
  // The name of a plain-file docid (bytes from 1 up to the NUL).
  std::string_view file_name() const;
  bool operator==(const DocId&) const = default;
};

void docid_clear(DocId& id);
void docid_copy(DocId& dest, const DocId& source);
bool docid_same(const DocId& a, const DocId& b);
// Kind '1' with the six bytes of volume and offset (both big-endian).
void docid_make(DocId& dest, const std::uint8_t* volume_and_offset);
// Kind '1' from numbers.
DocId docid_for(std::uint16_t volume, std::uint32_t offset);
// Kind '2' with the name cut to the 62 bytes that fit; false when it had to be cut.
bool docid_make_file(DocId& dest, std::string_view name);
std::uint16_t docid_volume(const DocId& id);
std::uint32_t docid_offset(const DocId& id);

}  // namespace lumo
