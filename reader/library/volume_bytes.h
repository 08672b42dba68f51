// One library file read a piece at a time for the library search, on any
// thread, through the platform's files: the reading of fulltext's
// ChunkedVolume with the reader's own LZ decoder. Nothing of the file
// layer's one open document is touched, and a damaged file is an
// exception, never the fatal error screen: the search goes on with the
// other volumes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fulltext/chunked_volume.h"
#include "platform/files.h"

namespace lumo {

class VolumeBytes : public fulltext::ChunkedVolume {
 public:
  // Throws std::runtime_error when the file cannot be read or a packed volume's chunk table is damaged.
  VolumeBytes(InputFile file, std::string name, bool packed);

 protected:
  void read_file(std::uint64_t pos, std::span<std::uint8_t> to) override;
  std::optional<std::size_t> decode(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) override;

 private:
  static constexpr std::size_t kCachedChunks = 4;  // documents are read in file order: a few suffice

  InputFile file_;
};

}  // namespace lumo
