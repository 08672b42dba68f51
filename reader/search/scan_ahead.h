// Reads the current document ahead of a search's line walk on several
// cores, so that the walk can pass over the chunks that cannot hold what it
// looks for without reading them through the buffer pool.
//
//   main thread:  reads the stored bytes of the blocks ahead (packed records
//                 or plain text), hands them out, then follows the document's
//                 chunk chain over the decoded blocks in order
//   workers:      decode a block's records and list its marks: the places
//                 where the pattern may start, and the end-line marks
//
// The walk asks for the next stop from a chunk start: the first chunk of the
// chain at or after it that holds a mark, is the document's last chunk, or
// lies where a block could not be read or decoded. Every chunk passed holds
// neither a hit nor an end line, so walking from the stop gives what walking
// every line would. A block that fails ends the look-ahead: the walk reads on
// through the buffer pool, which reports a damaged chunk as it always does.
//
// Only the main thread reads the file; at most `2 x threads` blocks are in
// flight.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace lumo {

class ScanAhead {
 public:
  struct Tuning {
    std::size_t block_chunks = 16;          // stored chunks of 8 KiB a block
    unsigned threads = 0;                   // 0: the cores, at most kMaxThreads
    std::int32_t min_walked = 256 * 1024;   // the walk goes on alone for this many bytes
    std::int32_t min_left = 1024 * 1024;    // and only a document with this much more is read ahead
  };
  static constexpr unsigned kMaxThreads = 8;

  // What a mark is: where the folded pattern may start as F7 compares it
  // (the first byte in either case, the rest through the fold table), or as
  // the incremental search compares it (every byte through its table).
  enum class Compare { f7, shown_text };

  struct Source {
    InputFile file;            // the document's volume or file, for this search alone
    bool packed = false;       // a packed volume: chunks of LZ records
    std::int64_t doc_start = 0;   // where the document starts in the unpacked contents
    std::int32_t doc_length = 0;  // its length
  };

  // `pattern` folded; `compared` maps each text byte to what the pattern is
  // compared with (shown_text). `from` is a chunk start of the chain, and
  // `chunk` that chunk's bytes as the buffer pool read them: the look-ahead
  // stops at once if the file read here gives other bytes.
  ScanAhead(Source source, std::string pattern, Compare compare, const std::array<std::uint8_t, 256>& compared,
            std::int32_t from, std::span<const std::uint8_t> chunk, const Tuning& tuning);
  ~ScanAhead();
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;

  // The next stop at or after `from`, the end of the last stop's chunk (the
  // first call: the end of the chunk given to the constructor); -1 when the
  // look-ahead has ended and the walk must read on by itself. `passed` is
  // told a chunk start passed now and then (every kLandmarkChunks), and the
  // last few before the stop are in recent(), oldest first, so that the
  // buffer pool can learn where its chunks begin.
  std::int32_t next_stop(std::int32_t from, const std::function<void(std::int32_t)>& passed);
  // The starts of the chunks passed just before the last stop, oldest first.
  const std::vector<std::int32_t>& recent() const { return recent_; }
  // Where the chunk of the last stop ends.
  std::int32_t stop_end() const { return expected_; }

  static constexpr std::size_t kLandmarkChunks = 256;
  static constexpr std::size_t kRecentChunks = 8;

 private:
  struct Block {
    enum class State { idle, queued, done, failed };
    std::int64_t index = -1;
    std::int64_t base = 0;              // position of text[0] in the unpacked contents
    std::size_t chunks = 0;             // stored chunks read, the look-ahead chunk included
    std::vector<std::uint32_t> table;   // packed: the record positions, chunks + 1 of them
    std::vector<std::uint8_t> stored;   // packed: the records as read
    std::vector<std::uint8_t> text;     // the unpacked bytes from base
    std::size_t valid = 0;              // bytes of text that hold the document's contents
    std::vector<std::int64_t> marks;    // positions in the unpacked contents, ascending
    State state = State::idle;
  };

  std::size_t slots() const { return blocks_.size(); }
  Block& slot(std::int64_t index) { return blocks_[static_cast<std::size_t>(index) % blocks_.size()]; }
  // Reads block `index` on this thread and queues it for a worker.
  void submit(std::int64_t index);
  bool read_block(Block& b);
  // Packed: the chunk table's entries from the first block on, read once.
  bool read_table();
  // Waits until a worker is done with the block.
  Block& wait(std::int64_t index);
  void work();
  // Decodes the block's records (packed) and lists its marks; false when a
  // record is damaged or decodes short.
  bool prepare(Block& b) const;
  void list_marks(Block& b) const;
  bool matches_at(const std::uint8_t* at) const;

  std::int64_t first_position() const { return source_.doc_start; }
  std::int64_t end_position() const { return source_.doc_start + source_.doc_length; }

  Source source_;
  std::int64_t file_size_ = 0;
  std::vector<std::uint32_t> table_;
  bool table_read_ = false;
  std::string pattern_;
  Compare compare_;
  std::array<std::uint8_t, 256> compared_{};
  std::size_t rare_at_ = 0;                 // the pattern's rarest character's index
  std::vector<std::uint8_t> rare_bytes_;    // the text bytes that compare as that character
  Tuning tuning_;
  std::int64_t first_chunk_ = 0;            // the stored chunk of block 0's start
  std::int64_t blocks_total_ = 0;
  std::int64_t submitted_ = 0;
  std::int64_t current_ = 0;                // the block the chain is in
  std::size_t next_mark_ = 0;               // in the current block's marks
  std::vector<std::uint8_t> first_chunk_bytes_;
  std::int32_t first_from_ = 0;             // the chunk given to the constructor
  bool checked_ = false;
  bool ended_ = false;
  std::int32_t expected_ = 0;
  std::size_t passed_count_ = 0;
  std::vector<std::int32_t> recent_;

  std::vector<Block> blocks_;
  std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<std::int64_t> queue_;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace lumo
