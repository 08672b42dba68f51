// One library file read a piece at a time for the library search, on any
// thread: a plain file as it stands, a packed volume's unpacked contents
// chunk by chunk (a few decoded chunks kept). Nothing of the file layer's
// one open document is touched, and a damaged file is an exception, never
// the fatal error screen: the search goes on with the other volumes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fulltext/library_storage.h"
#include "platform/files.h"

namespace lumo {

class VolumeBytes : public fulltext::StoredBytes {
 public:
  // Throws std::runtime_error when a packed volume's chunk table is damaged.
  VolumeBytes(InputFile file, std::string name, bool packed);

  std::uint64_t size() const override { return size_; }
  // Throws std::runtime_error when the file cannot be read or a chunk is damaged.
  std::span<const std::uint8_t> read(std::uint64_t pos, std::size_t n) override;

 private:
  [[noreturn]] void fail(const std::string& what) const;
  void read_file(std::uint64_t pos, std::span<std::uint8_t> to);
  const std::vector<std::uint8_t>& chunk(std::size_t k);

  InputFile file_;
  std::string name_;
  bool packed_ = false;
  std::uint64_t file_size_ = 0;
  std::uint64_t size_ = 0;
  std::vector<std::uint32_t> table_;  // packed: record positions, then the end of the last
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> cache_;  // the latest last
  std::vector<std::uint8_t> out_;
};

}  // namespace lumo
