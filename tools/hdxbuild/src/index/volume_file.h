// One volume file read a piece at a time: a plain volume as it stands, a
// packed one chunk by chunk (each chunk decoded when first needed, a few
// kept), so that a volume of any size is read in little memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fulltext/library_storage.h"

namespace hdx {

class VolumeFile : public fulltext::StoredBytes {
 public:
  // Throws BuildError when the file cannot be read or its chunk table is damaged.
  VolumeFile(const std::filesystem::path& path, bool packed);

  std::uint64_t size() const override { return size_; }  // logical bytes
  // Bytes [pos, pos + n) of the logical contents, cut at the end; BuildError when damaged.
  std::span<const std::uint8_t> read(std::uint64_t pos, std::size_t n) override;

 private:
  const std::vector<std::uint8_t>& chunk(std::size_t k);
  void read_file(std::uint64_t pos, std::size_t n, std::uint8_t* to);

  std::string name_;
  std::ifstream in_;
  bool packed_ = false;
  std::uint64_t file_size_ = 0;
  std::uint64_t size_ = 0;
  std::vector<std::uint32_t> table_;  // packed: chunk record positions, and the end
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> cache_;  // most recent last
  std::vector<std::uint8_t> out_;
};

}  // namespace hdx
