// The packed container of a volume (all numbers little-endian):
//
//   0         4 x (n+1)   chunk table: file position of each chunk record,
//                         then the position just past the last one
//   entry k   record k:   position(4) length(2) logical position k*8192 (4)
//                         unpacked length(2, 8192 but for the last chunk)
//                         LZ data of the chunk
//
// A record must fit the reader's 8216-byte chunk buffer and decode in it in
// place.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hdx/format.h"

namespace hdx {

inline constexpr std::size_t kChunkBuffer = 8216;
inline constexpr std::size_t kChunkHeader = 12;

// A packed container as the pieces it is written from: the chunk table,
// then each chunk's record (header and LZ data), never copied into one
// buffer.
struct PackedContainer {
  std::vector<uint8_t> table;
  std::vector<std::vector<uint8_t>> records;

  std::size_t size() const;
  std::vector<std::span<const uint8_t>> pieces() const;
};

// Packs a volume from its logical bytes as they come. Whole chunks are
// compressed a batch at a time on all cores and only their LZ data is kept,
// so that the logical volume is never held whole; the result does not depend
// on the thread count. pack_volume (hdx/format.h) is one append and finish.
class PackedVolumeWriter {
 public:
  // `batch_chunks`: chunks compressed per batch, 0 for a batch that keeps
  // every core busy.
  explicit PackedVolumeWriter(std::string name, std::size_t batch_chunks = 0);

  // Throws BuildError when a chunk does not compress enough to be stored.
  void append(std::span<const uint8_t> logical);
  // Compresses what is left and gives the whole container, with room for
  // `room_after` more bytes, each chunk's data let go as it is copied in.
  // Throws BuildError when it would be 2 GB or more.
  std::vector<uint8_t> finish(std::size_t room_after = 0);
  // The same container as its pieces.
  PackedContainer finish_pieces();

 private:
  std::string name_;  // for messages
  std::size_t batch_;  // logical bytes per batch, whole chunks
  std::vector<uint8_t> pending_;       // logical bytes not yet compressed
  std::vector<std::vector<uint8_t>> records_;  // every chunk so far: its header's room, then its LZ data
  std::size_t logical_size_ = 0;

  void compress(std::span<const uint8_t> logical);
};

}  // namespace hdx
