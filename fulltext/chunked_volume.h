// One library file's logical bytes read a piece at a time, for the search
// and the index: a plain file as it stands, a packed volume chunk by chunk
// (each chunk decoded when first needed, a few kept), so that a volume of
// any size is read in little memory. Every position, length and count the
// file gives is checked before it is used; a damaged file is a
// std::runtime_error naming it.
//
//   offset 0      the chunk table: the record positions of every chunk,
//                 then the end of the last (little-endian, 4 bytes each)
//   each record   its position (4), its length (2), its chunk's logical
//                 position (4), the decoded length (2), then the packed data
//
// The reader and hdxbuild read the file and decode the chunks each their
// own way: a subclass gives both, and calls open() from its constructor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fulltext/library_storage.h"

namespace fulltext {

class ChunkedVolume : public StoredBytes {
 public:
  static constexpr std::size_t kChunkSize = 8192;       // logical bytes of every chunk but the last
  static constexpr std::size_t kRecordHeader = 12;
  static constexpr std::size_t kRecordLimit = 8216;     // the largest record a reader takes

  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> read(std::uint64_t pos, std::size_t n) override;

 protected:
  ChunkedVolume(std::string name, bool packed, std::size_t cached_chunks)
      : name_(std::move(name)), packed_(packed), cached_chunks_(cached_chunks) {}

  // Reads and checks the chunk table of a packed volume.
  void open(std::uint64_t file_size);
  [[noreturn]] void fail(const std::string& what) const;

  // Exactly to.size() bytes from pos, else fail().
  virtual void read_file(std::uint64_t pos, std::span<std::uint8_t> to) = 0;
  // A record's packed data decoded into `out`; its length, nullopt when it does not decode.
  virtual std::optional<std::size_t> decode(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) = 0;

 private:
  const std::vector<std::uint8_t>& chunk(std::size_t k);

  std::string name_;
  bool packed_ = false;
  std::size_t cached_chunks_ = 4;
  std::uint64_t size_ = 0;
  std::vector<std::uint32_t> table_;  // packed: record positions, then the end of the last
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> cache_;  // the latest last
  std::vector<std::uint8_t> out_;
};

}  // namespace fulltext
