/*
 * Gives byte access to the open document and to volume directories, whether the bytes come from a
 * plain file, a packed one or memory. For a packed volume a seek just notes the position;
 * packed_read then finds the chunk through the index, has decode_chunk unpack it and copies from
 * the result. The index block and the last chunk are cached for one volume at a time, so
 * reset_volume_state has to run before another is read. open_document and doc_seek come before
 * doc_read.
 */
#include "reader/library/file_layer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "reader/library/lz_decoder.h"
#include "reader/service/byte_order.h"

namespace lumo {

namespace {

constexpr std::int64_t kMaxFilePosition = std::numeric_limits<std::int32_t>::max();

}  // namespace

FileLayer::FileLayer(Service& service) : service_(service) { index_block_.fill(0xFF); }

// While trials_ is not 0 a fault is thrown as Damaged; otherwise it ends in the fatal error. The
// callers go on as if their check had held, so neither way may return.
void FileLayer::disk_error(int line, const char* message) {
  if (trials_ != 0) throw Damaged{};
  service_.fatal_error("vudisk", line, message);
}

void FileLayer::read_exact(InputFile& file, std::uint8_t* buffer, std::size_t count) {
  if (file.read(std::span<std::uint8_t>(buffer, count)) != count)
    disk_error(376, "Disk read error.");
}

void FileLayer::seek_exact(DocHandle& handle, std::int64_t position) {
  // Nothing to move in memory: doc_read takes a generated document from doc_pos_, the other memory
  // document from its start, hence the demand for 0.
  if (handle.memory) {
    if (position != 0 && handle.generated == 0) service_.assert_failed("pos == 0", "vudisk", 518);
    return;
  }
  seek_exact(handle.file, position);
}

void FileLayer::seek_exact(InputFile& file, std::int64_t position) {
  if (position < 0 || position > kMaxFilePosition || !file.seek(position) || file.tell() != position)
    disk_error(523, "Disk seek error.");
}

// The caches are known by position and chunk number, not by file, so without this chunk 0 of the
// last volume could pass for chunk 0 of the next.
void FileLayer::reset_volume_state() {
  doc_packed_ = false;
  cached_index_chunk_ = -1;
  cached_record_pos_ = -1;
  cached_chunk_ = -1;
  index_block_.fill(0xFF);
}

void FileLayer::load_index_block(InputFile& file, std::int64_t chunk) {
  if (chunk == cached_index_chunk_) return;
  // Forget the old block first: if the read fails half-way the block is not
  // that of either chunk.
  cached_index_chunk_ = -1;
  // The index starts the file with 4 bytes per chunk, so the block for chunk 5 is read from byte
  // 20 on.
  seek_exact(file, 4 * chunk);
  read_exact(file, index_block_.data(), index_block_.size());
  cached_index_chunk_ = chunk;
}

std::uint32_t FileLayer::index_entry(std::size_t i) const { return get_le32(index_block_.data() + 4 * i); }

void FileLayer::decode_chunk(InputFile& file, std::int64_t record_pos, std::size_t record_length, std::int64_t chunk) {
  // Forget the old chunk first: a half-decoded buffer belongs to no record.
  cached_record_pos_ = -1;
  cached_chunk_ = -1;
  if (record_length < kChunkHeaderSize) disk_error(424, "Disk read error.");
  if (record_length > record_.size()) disk_error(465, "Disk read error.");
  read_exact(file, record_.data(), record_length);
  std::memcpy(chunk_header_.data(), record_.data(), kChunkHeaderSize);

  // The header repeats the record's position and length, the chunk's place in the unpacked data
  // and its unpacked size; a difference means that the index led to a wrong or damaged record.
  if (get_le32(chunk_header_.data()) != record_pos || get_le16(chunk_header_.data() + 4) != record_length)
    disk_error(424, "Disk read error.");
  if (get_le32(chunk_header_.data() + 6) != chunk * kChunkSize) disk_error(427, "Disk read error.");

  const auto produced = lz_decode(
      std::span<const std::uint8_t>(record_.data() + kChunkHeaderSize, record_length - kChunkHeaderSize), chunk_);
  if (!produced || *produced != get_le16(chunk_header_.data() + 10))
    disk_error(465, "Disk read error.");
  chunk_length_ = *produced;
  // Set once everything has passed, so a chunk that failed is read anew the next time.
  cached_record_pos_ = record_pos;
  cached_chunk_ = chunk;
  ++chunks_decoded_;
}

std::size_t FileLayer::packed_read(InputFile& file, std::uint8_t* buffer, std::size_t count, std::int64_t position) {
  // A position outside what a file position can name is as wrong as a seek
  // that misses.
  if (position < 0 || position > kMaxFilePosition) disk_error(523, "Disk seek error.");
  const std::int64_t c = position / kChunkSize;
  std::size_t o = static_cast<std::size_t>(position % kChunkSize);
  if (count != 0) load_index_block(file, c);

  std::size_t left = count;
  for (std::size_t i = 0; left != 0; ++i) {
    // Chunk c + i needs entries i and i + 1 of the four loaded.
    if (i + 1 >= kIndexEntries) service_.internal_error("vudisk", 486, "too many chunks");
    const std::uint32_t record_pos = index_entry(i);
    // A record ends where the next begins: entries 1000 and 1300 give a length of 300.
    const std::size_t record_length = static_cast<std::uint16_t>(index_entry(i + 1) - record_pos);
    if (record_pos != cached_record_pos_ || c + static_cast<std::int64_t>(i) != cached_chunk_) {
      seek_exact(file, record_pos);
      decode_chunk(file, record_pos, record_length, c + static_cast<std::int64_t>(i));
    }
    // Stops at the chunk's end: 10 bytes wanted from 4 before it are copied as 4, then 6 from
    // offset 0 of the next chunk.
    const std::size_t n = std::min(left, static_cast<std::size_t>(kChunkSize) - o);
    // Bytes past what the chunk decoded to exist in no file: a document or
    // directory entry that reaches there is damaged.
    if (o + n > chunk_length_) disk_error(376, "Disk read error.");
    std::memcpy(buffer, chunk_.data() + o, n);
    buffer += n;
    left -= n;
    o = 0;
  }
  // dir_read and doc_read pass packed_pos_ as the position, so the next read goes on where this
  // one ended.
  packed_pos_ += static_cast<std::int64_t>(count);
  return count;
}

void FileLayer::dir_seek(DocHandle& handle, std::int64_t position) {
  // Should the seek fail, the -1 stays and packed_read refuses it.
  packed_pos_ = -1;
  if (doc_packed_) {
    if (position < 0 || position > kMaxFilePosition) disk_error(523, "Disk seek error.");
    packed_pos_ = position;
  } else {
    seek_exact(handle, position);
  }
}

// The buffer is shared: the next directory read overwrites what the returned reference shows.
const std::array<std::uint8_t, kDirectoryBufferSize>& FileLayer::dir_read(DocHandle& handle, std::size_t count) {
  count = std::min(count, dir_buffer_.size());  // callers check names against the buffer first
  if (doc_packed_) {
    packed_read(handle.file, dir_buffer_.data(), count, packed_pos_);
  } else {
    read_exact(handle.file, dir_buffer_.data(), count);
  }
  return dir_buffer_;
}

const std::array<std::uint8_t, kDirectoryBufferSize>& FileLayer::plain_dir_read(DocHandle& handle, std::size_t count) {
  count = std::min(count, dir_buffer_.size());
  read_exact(handle.file, dir_buffer_.data(), count);
  return dir_buffer_;
}

// A length of 0 stands for no limit. doc_pos_ keeps its old value, so a doc_seek has to follow.
void FileLayer::open_document(DocHandle handle, std::int32_t start, std::int32_t length) {
  doc_handle_ = std::move(handle);  // the previous file is closed here
  doc_start_ = start;
  doc_length_ = length;
}

void FileLayer::doc_seek(std::int32_t position) {
  doc_pos_ = position;
  dir_seek(doc_handle_, static_cast<std::int64_t>(doc_start_) + position);
}

int FileLayer::doc_read(std::uint8_t* buffer, std::uint16_t count) {
  std::size_t n = count;
  if (doc_length_ != 0) {
    // A position at or past the end leaves nothing to read.
    const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(doc_length_) - doc_pos_);
    // With a length of 100 and doc_pos_ at 90, a request for 50 is cut to 10. Reading does not
    // move doc_pos_, so this counts from the last doc_seek.
    n = static_cast<std::size_t>(std::min<std::int64_t>(left, n));
  }
  if (doc_packed_) return static_cast<int>(packed_read(doc_handle_.file, buffer, n, packed_pos_));
  if (doc_handle_.memory && doc_handle_.generated != 0) {
    const auto found = generated_.find(doc_handle_.generated);
    if (found == generated_.end()) return 0;
    const std::vector<std::uint8_t>& doc = found->second;
    const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(doc_pos_, 0, static_cast<std::int64_t>(doc.size())));
    n = std::min(n, doc.size() - from);
    std::memcpy(buffer, doc.data() + from, n);
    return static_cast<int>(n);
  }
  if (doc_handle_.memory) {
    n = std::min(n, memdoc_.size());
    std::memcpy(buffer, memdoc_.data(), n);
    return static_cast<int>(n);
  }
  if (!doc_handle_.file.is_open()) return -1;
  const std::size_t got = doc_handle_.file.read(std::span<std::uint8_t>(buffer, n));
  // A read that fails is no end of the document.
  return doc_handle_.file.last_read_failed() ? -1 : static_cast<int>(got);
}

void FileLayer::memdoc_begin() {
  // The block is allocated once and used again; a new text just sets the length back to 0.
  if (memdoc_.empty()) {
    try {
      memdoc_.assign(kMemdocSize, 0);
    } catch (const std::bad_alloc&) {
      service_.fatal_error("vudisk", 36, "Out of memory.");
    }
  }
  memdoc_length_ = 0;
}

std::uint16_t FileLayer::memdoc_append(const std::uint8_t* bytes, std::uint16_t count) {
  // The block never grows: what does not fit is not taken.
  const std::size_t room = memdoc_.size() - std::min<std::size_t>(memdoc_length_, memdoc_.size());
  // A result smaller than count tells the caller that the block is full: with room for 10 bytes,
  // 30 offered give 10.
  const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(count, room));
  if (n != 0) std::memcpy(memdoc_.data() + memdoc_length_, bytes, n);
  memdoc_length_ = static_cast<std::uint16_t>(memdoc_length_ + n);
  return n;
}

void FileLayer::set_memdoc_length(std::uint16_t length) {
  // Can only shorten, so bytes that were not appended do not become part of the text.
  if (length < memdoc_length_) memdoc_length_ = length;
}

void FileLayer::set_generated(std::uint8_t name, std::vector<std::uint8_t> bytes) {
  generated_[name] = std::move(bytes);
}

std::int32_t FileLayer::generated_length(std::uint8_t name) const {
  const auto found = generated_.find(name);
  if (found == generated_.end()) return 0;
  return static_cast<std::int32_t>(std::min<std::size_t>(found->second.size(), kMaxFilePosition));
}

}  // namespace lumo
