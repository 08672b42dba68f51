// Reading the library files as they stand on disk, every number checked
// before use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hdx/library.h"

namespace hdx {

// The configuration file read by the reader's grammar (keywords in any
// case, lines cut at 127 characters, words in double quotes).
Library parse_config(std::string_view text, const std::string& file);

// The logical contents of a packed volume; BuildError when damaged.
std::vector<uint8_t> unpack_volume(std::span<const uint8_t> packed, const std::string& file);

struct StoredEntry {
  uint32_t offset = 0;
  std::span<const uint8_t> bytes;  // the whole stored document
};

// Every document reachable from the name directory, in file order.
std::vector<StoredEntry> volume_entries(std::span<const uint8_t> volume, const std::string& file);

}  // namespace hdx
