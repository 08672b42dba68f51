// An independent reading of the library files, written from the file
// formats, to check what the writer produces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace probe {

uint32_t be32(std::span<const uint8_t> b, std::size_t at);
uint16_t be16(std::span<const uint8_t> b, std::size_t at);

// The logical contents of a packed volume; fails the test on any damage.
std::vector<uint8_t> unpack(std::span<const uint8_t> packed);

// Hash lookup of a name in a (logical) volume: its document offset or 0.
// With skip_deleted, entries whose status letter is "d" are passed over.
uint32_t lookup(std::span<const uint8_t> volume, const std::string& name, bool skip_deleted = false);

struct LinkEntry {
  uint8_t b0, b1;
  uint16_t volume;
  uint32_t offset;
};

struct Header {
  char display = 0;
  uint16_t parent_volume = 0;
  uint32_t parent_offset = 0;
  std::string name;
  std::vector<LinkEntry> links;
  std::vector<char> other_types;
  uint16_t width = 0;
  std::size_t header_length = 0;  // offset of the first text line in the document
  std::string text;               // the document's text (to its end)
};

// Parses the stored document at `offset` of the document area.
Header parse_document(std::span<const uint8_t> volume, uint32_t offset);

}  // namespace probe
