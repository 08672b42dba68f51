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
// A walk that reads the lines itself (the index search) asks for a line
// coder: the workers then also list every line of a block with its code and
// whether a mark lies in it (lines_at), and next_stop is not used.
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
#include <optional>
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
    std::size_t block_chunks = 32;          // stored chunks of 8 KiB a block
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

  // A line's code for a walk that reads the lines itself: at most 7 bits,
  // from the line's bytes (its line feed included).
  using LineCoder = std::uint8_t (*)(const std::uint8_t* line, std::size_t length);
  static constexpr std::uint8_t kMarked = 0x80;  // added to the code of a line that holds a mark
  struct LineView;
  // More work on each block's listed lines for such a walk, on the workers:
  // whatever the walk reads back from LineView::digest.
  using LineDigest = void (*)(const LineView& lines, std::vector<std::int32_t>& digest);

  // `pattern` folded; `compared` maps each text byte to what the pattern is
  // compared with (shown_text). `from` is a chunk start of the chain, and
  // `chunk` that chunk's bytes as the buffer pool read them: the look-ahead
  // stops at once if the file read here gives other bytes. With a `coder`
  // the blocks' lines are listed for lines_at, and end lines are not marks.
  ScanAhead(Source source, std::string pattern, Compare compare, const std::array<std::uint8_t, 256>& compared,
            std::int32_t from, std::span<const std::uint8_t> chunk, const Tuning& tuning,
            LineCoder coder = nullptr, LineDigest digest = nullptr);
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

  // The lines of one block, in document positions (0 = the document's first
  // byte). Every line that starts after a line feed of the block is listed,
  // from the chunk given to the constructor on; the line at the block's
  // first byte is not (nothing before it says whether a line ends there).
  // A listed line ends where the next listed one starts: the last one
  // listed is not whole.
  struct LineView {
    std::int32_t base = 0;                 // the position of text[0]
    const std::uint8_t* text = nullptr;
    std::int32_t own_end = 0;              // the pool's chunks starting before this are this block's
    std::span<const std::int32_t> starts;  // ascending; every line of such a chunk starts within
    std::span<const std::uint8_t> codes;   // the coder's code of each, with kMarked
    std::span<const std::int32_t> digest;  // the digest's words
  };
  // With a coder: the lines of the block that holds the pool's chunk
  // starting at `start`, once decoded; valid until the next call. Calls go
  // forward, block by block. nullopt when that block could not be read or
  // decoded or the file is not the one the pool reads: the look-ahead has
  // ended and the walk must read on through the pool.
  std::optional<LineView> lines_at(std::int32_t start);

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
    std::vector<std::int32_t> line_starts;  // with a coder: document positions
    std::vector<std::uint8_t> line_codes;
    std::vector<std::int32_t> digest;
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
  // The lines of the block after its line feeds, their codes and kMarked.
  void list_lines(Block& b, std::int64_t lo, std::int64_t hi) const;
  LineView view_of(const Block& b) const;
  // The block of a chunk start of the chain.
  std::int64_t block_of(std::int32_t start) const;
  // On the first call: whether the file read here gives the bytes the pool
  // read for the chunk given to the constructor.
  bool first_chunk_matches();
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
  LineCoder coder_ = nullptr;
  LineDigest digest_ = nullptr;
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
