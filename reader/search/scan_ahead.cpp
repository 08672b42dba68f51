#include "reader/search/scan_ahead.h"

#include <algorithm>
#include <cstring>

#include "reader/library/file_layer.h"
#include "reader/library/lz_decoder.h"
#include "reader/search/byte_scan.h"
#include "reader/search/pattern_match.h"
#include "reader/service/byte_order.h"

namespace lumo {

namespace {

// The most bytes a chunk of the buffer pool holds: a chunk read at s ends
// after the last line feed of [s, s + kPoolChunk), or there when there is
// none, unless the document ends within kPoolChunk + 1 bytes.
constexpr std::int64_t kPoolChunk = 4096;

bool is_small_letter(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

ScanAhead::ScanAhead(Source source, std::string pattern, Compare compare, const std::array<std::uint8_t, 256>& compared,
                     std::int32_t from, std::span<const std::uint8_t> chunk, const Tuning& tuning,
                     LineCoder coder, LineDigest digest)
    : source_(std::move(source)),
      pattern_(std::move(pattern)),
      compare_(compare),
      compared_(compared),
      tuning_(tuning),
      coder_(coder),
      digest_(digest),
      first_chunk_bytes_(chunk.begin(), chunk.end()),
      first_from_(from),
      expected_(static_cast<std::int32_t>(from + chunk.size())) {
  file_size_ = source_.file.size();
  tuning_.block_chunks = std::max<std::size_t>(tuning_.block_chunks, 1);
  if (pattern_.empty() || source_.doc_length <= 0 || file_size_ < 0 || from < 0) {
    ended_ = true;
    return;
  }
  const auto rare = rarest_char(pattern_);
  rare_at_ = pattern_.find(static_cast<char>(rare));
  if (compare_ == Compare::f7) {
    // Only bytes 0x20-0x7F and 0x1E are compared, and those fold to
    // themselves but for the capitals.
    rare_bytes_.push_back(rare);
    if (is_small_letter(rare)) rare_bytes_.push_back(static_cast<std::uint8_t>(rare - 'a' + 'A'));
  } else {
    for (int b = 0; b < 256; ++b)
      if (compared_[static_cast<std::size_t>(b)] == rare) rare_bytes_.push_back(static_cast<std::uint8_t>(b));
  }

  const std::int64_t first = first_position() + from;
  first_chunk_ = first / kChunkSize;
  const std::int64_t last_chunk = (end_position() - 1) / kChunkSize;
  const auto per_block = static_cast<std::int64_t>(tuning_.block_chunks);
  blocks_total_ = (last_chunk - first_chunk_ + per_block) / per_block;

  unsigned threads = tuning_.threads != 0 ? tuning_.threads : std::thread::hardware_concurrency();
  threads = std::clamp(threads, 1u, kMaxThreads);
  blocks_.resize(2 * static_cast<std::size_t>(threads));
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ScanAhead::~ScanAhead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  queued_.notify_all();
  workers_.clear();  // joined before the blocks go
}

bool ScanAhead::read_block(Block& b) {
  const auto per_block = static_cast<std::int64_t>(tuning_.block_chunks);
  const std::int64_t first = first_chunk_ + b.index * per_block;
  const std::int64_t last_chunk = (end_position() - 1) / kChunkSize;
  // One chunk more than the block's own: a chunk of the pool or a pattern
  // that begins near the block's end lies wholly in the bytes read.
  const std::int64_t n = std::min(per_block + 1, last_chunk + 1 - first);
  b.base = first * kChunkSize;
  b.chunks = static_cast<std::size_t>(n);
  b.valid = static_cast<std::size_t>(std::min(end_position(), b.base + n * kChunkSize) - b.base);
  b.marks.clear();
  b.text.resize(static_cast<std::size_t>(n * kChunkSize));
  if (!source_.packed) {
    return source_.file.seek(b.base) &&
           source_.file.read(std::span<std::uint8_t>(b.text.data(), b.valid)) == b.valid;
  }
  // The chunk table's entries of the block, and the file layer's four-entry
  // read at the last of them, must lie in the file.
  if (4 * (first + n - 1) + static_cast<std::int64_t>(4 * kIndexEntries) > file_size_) return false;
  if (!read_table()) return false;
  const auto from = static_cast<std::size_t>(first - first_chunk_);
  b.table.assign(table_.begin() + static_cast<std::ptrdiff_t>(from),
                 table_.begin() + static_cast<std::ptrdiff_t>(from + static_cast<std::size_t>(n) + 1));
  for (std::size_t i = 0; i + 1 < b.table.size(); ++i) {
    const std::int64_t length = static_cast<std::int64_t>(b.table[i + 1]) - b.table[i];
    if (length < static_cast<std::int64_t>(kChunkHeaderSize) || length > static_cast<std::int64_t>(kChunkBufferSize))
      return false;
  }
  if (b.table.back() > file_size_) return false;
  b.stored.resize(b.table.back() - b.table.front());
  return source_.file.seek(b.table.front()) && source_.file.read(b.stored) == b.stored.size();
}

bool ScanAhead::read_table() {
  if (table_read_) return !table_.empty();
  table_read_ = true;
  // The entries of every chunk from the first block's on, and the one that
  // ends the last, in one read.
  const std::int64_t last_chunk = (end_position() - 1) / kChunkSize;
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(4 * (last_chunk - first_chunk_ + 2)));
  if (!source_.file.seek(4 * first_chunk_) || source_.file.read(entries) != entries.size()) return false;
  table_.resize(entries.size() / 4);
  for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = get_le32(entries.data() + 4 * i);
  return true;
}

void ScanAhead::submit(std::int64_t index) {
  Block& b = slot(index);
  b.index = index;
  const bool read = read_block(b);
  {
    std::lock_guard<std::mutex> hold(lock_);
    b.state = read ? Block::State::queued : Block::State::failed;
    if (read) queue_.push_back(index);
  }
  if (read) queued_.notify_one();
}

ScanAhead::Block& ScanAhead::wait(std::int64_t index) {
  while (submitted_ < blocks_total_ && submitted_ < index + static_cast<std::int64_t>(slots())) submit(submitted_++);
  Block& b = slot(index);
  std::unique_lock<std::mutex> hold(lock_);
  finished_.wait(hold, [&] { return b.state == Block::State::done || b.state == Block::State::failed; });
  return b;
}

void ScanAhead::work() {
  for (;;) {
    std::unique_lock<std::mutex> hold(lock_);
    queued_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Block& b = slot(queue_.front());
    queue_.pop_front();
    hold.unlock();
    const bool ok = prepare(b);
    hold.lock();
    b.state = ok ? Block::State::done : Block::State::failed;
    hold.unlock();
    finished_.notify_all();
  }
}

bool ScanAhead::prepare(Block& b) const {
  if (source_.packed) {
    // The checks of the file layer's decoding, so that a block decoded here
    // is one the buffer pool reads without a fault, and reads the same.
    for (std::size_t i = 0; i < b.chunks; ++i) {
      const std::uint8_t* record = b.stored.data() + (b.table[i] - b.table.front());
      const std::uint32_t length = b.table[i + 1] - b.table[i];
      const std::int64_t chunk = b.base / kChunkSize + static_cast<std::int64_t>(i);
      if (get_le32(record) != b.table[i] || get_le16(record + 4) != length ||
          static_cast<std::int64_t>(get_le32(record + 6)) != chunk * kChunkSize)
        return false;
      const auto out = std::span<std::uint8_t>(b.text.data() + i * kChunkSize, kChunkSize);
      const auto produced = lz_decode(std::span<const std::uint8_t>(record + kChunkHeaderSize, length - kChunkHeaderSize), out);
      if (!produced || *produced != get_le16(record + 10)) return false;
      // The document's bytes in this chunk must all have been decoded.
      const std::int64_t chunk_start = chunk * kChunkSize;
      const std::int64_t needed = std::min(end_position(), chunk_start + kChunkSize) - chunk_start;
      if (static_cast<std::int64_t>(*produced) < needed) return false;
    }
  }
  list_marks(b);
  return true;
}

bool ScanAhead::matches_at(const std::uint8_t* at) const {
  const auto* p = reinterpret_cast<const std::uint8_t*>(pattern_.data());
  std::size_t i = 0;
  if (compare_ == Compare::f7) {
    // As match_column: the first byte in either case when it is a letter.
    const std::uint8_t mask = is_small_letter(p[0]) ? 0x20 : 0x00;
    if ((at[0] | mask) != p[0]) return false;
    for (i = 1; i < pattern_.size(); ++i)
      if (fold_char(at[i]) != p[i]) return false;
    return true;
  }
  for (; i < pattern_.size(); ++i)
    if (compared_[at[i]] != p[i]) return false;
  return true;
}

void ScanAhead::list_marks(Block& b) const {
  const std::uint8_t* t = b.text.data();
  const auto per_block = static_cast<std::int64_t>(tuning_.block_chunks);
  // Marks are wanted where a chunk of the pool that starts in this block can
  // reach; nothing lies past the document's end.
  const std::int64_t lo = std::max(b.base, first_position() + first_from_);
  const std::int64_t hi = std::min(end_position(), b.base + per_block * kChunkSize + kPoolChunk);
  const std::int64_t text_end = b.base + static_cast<std::int64_t>(b.valid);
  const auto m = static_cast<std::int64_t>(pattern_.size());
  const auto rare_at = static_cast<std::int64_t>(rare_at_);
  const auto each = [&](std::uint8_t byte, std::int64_t from, std::int64_t to, auto&& fn) {
    for (std::int64_t y = from; y < to;) {
      const std::size_t at = find_byte(t + (y - b.base), static_cast<std::size_t>(to - y), byte);
      if (at == static_cast<std::size_t>(to - y)) break;
      y += static_cast<std::int64_t>(at);
      fn(y);
      ++y;
    }
  };
  for (const std::uint8_t byte : rare_bytes_) {
    each(byte, lo + rare_at, std::min(hi + rare_at, text_end), [&](std::int64_t y) {
      const std::int64_t x = y - rare_at;
      if (x + m <= text_end && matches_at(t + (x - b.base))) b.marks.push_back(x);
    });
  }
  if (coder_ != nullptr) {
    std::sort(b.marks.begin(), b.marks.end());
    list_lines(b, lo, hi);
    b.digest.clear();
    if (digest_ != nullptr) digest_(view_of(b), b.digest);
    return;
  }
  // End lines: "." or "/" and then "Q" or "q" (the line start is left to the walk).
  for (const std::uint8_t q : {std::uint8_t{'Q'}, std::uint8_t{'q'}}) {
    each(q, lo + 1, std::min(hi + 1, text_end), [&](std::int64_t y) {
      const std::uint8_t before = t[y - 1 - b.base];
      if (before == '.' || before == '/') b.marks.push_back(y - 1);
    });
  }
  std::sort(b.marks.begin(), b.marks.end());
}

void ScanAhead::list_lines(Block& b, std::int64_t lo, std::int64_t hi) const {
  b.line_starts.clear();
  b.line_codes.clear();
  if (lo >= hi) return;
  const std::uint8_t* t = b.text.data();
  // The lines that start before `hi`, each to its line feed, which lies
  // within a pool chunk's length of its start unless the line is longer;
  // the last start listed is at `hi` or after, or where the text ends.
  const std::int64_t scan_end = std::min(hi + kPoolChunk, b.base + static_cast<std::int64_t>(b.valid));
  for (std::int64_t y = lo; y < scan_end && y < hi;) {
    const std::size_t at = find_byte(t + (y - b.base), static_cast<std::size_t>(scan_end - y), '\n');
    if (at == static_cast<std::size_t>(scan_end - y)) break;
    const std::int64_t next = y + static_cast<std::int64_t>(at) + 1;
    // The code of the line before this one, now that its end is known.
    if (!b.line_starts.empty()) {
      const std::int64_t start = b.line_starts.back() + first_position();
      b.line_codes.back() = coder_(t + (start - b.base), static_cast<std::size_t>(next - start));
    }
    b.line_starts.push_back(static_cast<std::int32_t>(next - first_position()));
    b.line_codes.push_back(0);
    y = next;
  }
  // Each mark in the line that holds it.
  std::size_t line = 0;
  for (const std::int64_t mark : b.marks) {
    const auto at = static_cast<std::int32_t>(mark - first_position());
    while (line < b.line_starts.size() && b.line_starts[line] <= at) ++line;
    if (line > 0) b.line_codes[line - 1] |= kMarked;
  }
}

std::int32_t ScanAhead::next_stop(std::int32_t from, const std::function<void(std::int32_t)>& passed) {
  recent_.clear();
  if (ended_ || from != expected_) {
    ended_ = true;
    return -1;
  }
  for (std::int32_t s = from;;) {
    // The document's last chunk is the walk's.
    if (source_.doc_length - s <= kPoolChunk) {
      ended_ = true;
      return s;
    }
    const std::int64_t pos = first_position() + s;
    const std::int64_t index = block_of(s);
    if (!first_chunk_matches()) {
      ended_ = true;
      return -1;
    }
    const Block& b = wait(index);
    if (b.state == Block::State::failed) {
      ended_ = true;
      return s;
    }
    if (index != current_) {
      current_ = index;
      next_mark_ = 0;
    }
    const std::uint8_t* t = b.text.data() + (pos - b.base);
    const void* lf = memrchr(t, '\n', static_cast<std::size_t>(kPoolChunk));
    const std::int32_t e =
        s + static_cast<std::int32_t>(lf == nullptr ? kPoolChunk : static_cast<const std::uint8_t*>(lf) - t + 1);
    while (next_mark_ < b.marks.size() && b.marks[next_mark_] < pos) ++next_mark_;
    if (next_mark_ < b.marks.size() && b.marks[next_mark_] < first_position() + e) {
      expected_ = e;
      return s;
    }
    recent_.push_back(s);
    if (recent_.size() > kRecentChunks) recent_.erase(recent_.begin());
    if (++passed_count_ % kLandmarkChunks == 0) passed(s);
    s = e;
  }
}

std::int64_t ScanAhead::block_of(std::int32_t start) const {
  const auto per_block = static_cast<std::int64_t>(tuning_.block_chunks);
  return ((first_position() + start) / kChunkSize - first_chunk_) / per_block;
}

bool ScanAhead::first_chunk_matches() {
  if (checked_) return true;
  // The file opened here is the document the pool reads.
  checked_ = true;
  const Block& b0 = wait(0);
  const std::int64_t at = first_position() + first_from_ - b0.base;
  return b0.state != Block::State::failed && at >= 0 &&
         at + static_cast<std::int64_t>(first_chunk_bytes_.size()) <= static_cast<std::int64_t>(b0.valid) &&
         std::equal(first_chunk_bytes_.begin(), first_chunk_bytes_.end(), b0.text.begin() + at);
}

std::optional<ScanAhead::LineView> ScanAhead::lines_at(std::int32_t start) {
  const std::int64_t index = block_of(start);
  if (ended_ || coder_ == nullptr || start < first_from_ || start >= source_.doc_length || index < current_ ||
      !first_chunk_matches()) {
    ended_ = true;
    return std::nullopt;
  }
  // Every block on the way is waited for, so that none is given a slot
  // that a worker still holds.
  for (; current_ < index; ++current_) wait(current_);
  const Block& b = wait(index);
  if (b.state == Block::State::failed) {
    ended_ = true;
    return std::nullopt;
  }
  return view_of(b);
}

ScanAhead::LineView ScanAhead::view_of(const Block& b) const {
  const auto per_block = static_cast<std::int64_t>(tuning_.block_chunks);
  LineView view;
  view.base = static_cast<std::int32_t>(b.base - first_position());
  view.text = b.text.data();
  view.own_end = static_cast<std::int32_t>(b.base + per_block * kChunkSize - first_position());
  view.starts = b.line_starts;
  view.codes = b.line_codes;
  view.digest = b.digest;
  return view;
}

}  // namespace lumo
