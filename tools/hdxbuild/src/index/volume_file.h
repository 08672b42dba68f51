// One volume file read a piece at a time: fulltext's ChunkedVolume over a
// file stream, with the builder's LZ decoder, so that a volume of any size
// is read in little memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

#include "fulltext/chunked_volume.h"

namespace hdx {

class VolumeFile : public fulltext::ChunkedVolume {
 public:
  // Throws std::runtime_error when the file cannot be read or its chunk table is damaged.
  VolumeFile(const std::filesystem::path& path, bool packed);

 protected:
  void read_file(std::uint64_t pos, std::span<std::uint8_t> to) override;
  std::optional<std::size_t> decode(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) override;

 private:
  static constexpr std::size_t kCachedChunks = 8;  // documents are read in file order: a few suffice

  std::ifstream in_;
};

}  // namespace hdx
