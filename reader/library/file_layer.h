// The file layer under everything that reads volumes: reads at a logical
// position of a plain or packed file, the one decoded chunk and the one index
// block used last, the reader's one open document, and the in-memory document.
//
// Packed volume file (all numbers little-endian):
//
//   0          4 per entry   chunk table: entry k = file position of record k;
//                            the entry after the last is the end of the last
//                            record, so record k is entry k+1 - entry k long
//   entry k    record k:
//     0   4    file position of this record (= entry k)
//     4   2    record length, header included (= entry k+1 - entry k)
//     6   4    logical position of the chunk's first byte (= k * 8192)
//     10  2    unpacked length: 8192, the last chunk possibly shorter
//     12  ...  LZ-compressed data (lz_decoder.h)
//
// Logical position p lies in chunk p / 8192 at offset p % 8192.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "reader/library/volume_format.h"
#include "reader/service/service.h"

namespace lumo {

inline constexpr std::int64_t kChunkSize = 8192;
inline constexpr std::size_t kChunkHeaderSize = 12;
// A stored record may be at most this long (a chunk and 24 bytes).
inline constexpr std::size_t kChunkBufferSize = 8216;
inline constexpr std::size_t kIndexEntries = 4;

// What a DOS handle stood for: nothing (-1), the in-memory document
// (MEMDOC_HANDLE), or an open file. A generated document is in memory too,
// named by `generated`.
struct DocHandle {
  InputFile file;
  bool memory = false;
  std::uint8_t generated = 0;  // 0: the Search Buffer's block

  bool is_open() const { return memory || file.is_open(); }
  static DocHandle memory_document(std::uint8_t generated = 0) {
    DocHandle h;
    h.memory = true;
    h.generated = generated;
    return h;
  }
};

class FileLayer {
 public:
  explicit FileLayer(Service& service);

  // File access. Short reads and wrong seeks end in the disk errors.
  void read_exact(InputFile& file, std::uint8_t* buffer, std::size_t count);
  void seek_exact(DocHandle& handle, std::int64_t position);
  void seek_exact(InputFile& file, std::int64_t position);
  // Empties the chunk caches and marks the next file plain.
  void reset_volume_state();
  void set_packed(bool packed) { doc_packed_ = packed; }
  bool packed() const { return doc_packed_; }
  // Reads count bytes of the unpacked contents from the logical position;
  // packed_pos moves on by count. A read may span at most three chunks.
  std::size_t packed_read(InputFile& file, std::uint8_t* buffer, std::size_t count, std::int64_t position);
  void dir_seek(DocHandle& handle, std::int64_t position);
  // Reads count (at most 64) bytes into the directory buffer and returns it.
  const std::array<std::uint8_t, kDirectoryBufferSize>& dir_read(DocHandle& handle, std::size_t count);
  // The same read straight from a file that is never unpacked.
  const std::array<std::uint8_t, kDirectoryBufferSize>& plain_dir_read(DocHandle& handle, std::size_t count);

  // The open document. open_document closes the previous file and takes
  // the handle with the document's start and length (0: not limited).
  void open_document(DocHandle handle, std::int32_t start, std::int32_t length);
  bool document_open() const { return doc_handle_.is_open(); }
  bool document_in_memory() const { return doc_handle_.memory; }
  void doc_seek(std::int32_t position);
  int doc_read(std::uint8_t* buffer, std::uint16_t count);
  std::int32_t doc_tell() const { return doc_pos_; }
  std::int32_t doc_start() const { return doc_start_; }
  std::int32_t doc_length() const { return doc_length_; }
  // The open document's file, for a reader that seeks before every read of its own.
  InputFile& document_file() { return doc_handle_.file; }

  // The in-memory document.
  void memdoc_begin();
  bool memdoc_exists() const { return !memdoc_.empty(); }
  std::uint16_t memdoc_append(const std::uint8_t* bytes, std::uint16_t count);
  std::uint16_t memdoc_length() const { return memdoc_length_; }
  void set_memdoc_length(std::uint16_t length);

  // The generated documents, each its own block of any length, read at the
  // position sought like a file.
  void set_generated(std::uint8_t name, std::vector<std::uint8_t> bytes);
  // Its length; 0 when it was never made.
  std::int32_t generated_length(std::uint8_t name) const;

  // How many chunk records have been decoded since the reader started.
  std::uint64_t chunks_decoded() const { return chunks_decoded_; }

  // While a Trial is alive, a read that would end in a disk error throws
  // Damaged instead: reading ahead of what the reader was asked for must
  // not stop it for what it was never asked to read.
  struct Damaged {};
  class Trial {
   public:
    explicit Trial(FileLayer& layer) : layer_(layer) { ++layer_.trials_; }
    ~Trial() { --layer_.trials_; }
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

   private:
    FileLayer& layer_;
  };

 private:
  // The disk errors: the fatal error screen, or Damaged in a trial.
  [[noreturn]] void disk_error(int line, const char* message);
  void load_index_block(InputFile& file, std::int64_t chunk);
  std::uint32_t index_entry(std::size_t i) const;
  void decode_chunk(InputFile& file, std::int64_t record_pos, std::size_t record_length, std::int64_t chunk);

  Service& service_;

  // Open document state.
  DocHandle doc_handle_;
  bool doc_packed_ = false;
  std::int32_t doc_start_ = 0;
  std::int32_t doc_length_ = 0;
  std::int32_t doc_pos_ = 0;
  std::int64_t packed_pos_ = -1;  // wider than a file position: it may step past the last one

  // Chunk caches.
  std::int64_t cached_index_chunk_ = -1;
  std::array<std::uint8_t, kIndexEntries * 4> index_block_{};
  std::int64_t cached_record_pos_ = -1;
  std::int64_t cached_chunk_ = -1;  // the chunk number the decoded record was checked against
  std::array<std::uint8_t, kChunkHeaderSize> chunk_header_{};
  std::array<std::uint8_t, kChunkBufferSize> record_{};  // the stored record as read
  std::array<std::uint8_t, kChunkSize> chunk_{};         // the decoded chunk
  std::size_t chunk_length_ = 0;                         // bytes of chunk_ that were decoded
  std::uint64_t chunks_decoded_ = 0;
  int trials_ = 0;

  std::array<std::uint8_t, kDirectoryBufferSize> dir_buffer_{};

  std::vector<std::uint8_t> memdoc_;  // empty until the first memdoc_begin
  std::uint16_t memdoc_length_ = 0;
  std::map<std::uint8_t, std::vector<std::uint8_t>> generated_;
};

}  // namespace lumo
