#include "reader/text/text_end_scan.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "reader/library/file_layer.h"
#include "reader/library/lz_decoder.h"
#include "reader/service/byte_order.h"
#include "reader/text/text_buffer.h"

namespace lumo {

namespace {

constexpr std::int64_t kLine = static_cast<std::int64_t>(kChunkMax);  // a run without line feeds is cut this often
constexpr std::int64_t kPieceSize = 32 * kChunkSize;                 // bytes of the file's contents a piece holds
constexpr std::size_t kMaxHeadMarks = 256;                           // end marks kept before a piece's first line feed
// The forward walk reads a buffer's worth and one byte past the line it
// stops at: that much after the end must read cleanly too.
constexpr std::int64_t kReadPastEnd = static_cast<std::int64_t>(TEXT_AREA);

bool mark_lead(std::uint8_t c) { return c == '.' || c == '/'; }
bool mark_letter(std::uint8_t c) { return c == 'Q' || c == 'q'; }
bool starts_line(std::int64_t p, std::int64_t run_start) { return (p - run_start) % kLine == 0; }

// One piece of the document, [a, b), as read and as scanned.
struct Piece {
  std::int64_t a = 0, b = 0;
  // Packed: the first chunk's number, the record positions (one more than
  // the records), the records as stored.
  std::int64_t first_chunk = 0;
  std::vector<std::uint32_t> records;
  std::vector<std::uint8_t> raw;
  bool read_ok = false;

  // The scan's findings, all document offsets.
  bool done = false;
  bool ok = false;            // read, checked and scanned up to ok_to
  std::int64_t ok_to = 0;     // b, or where the first record that failed a check begins
  std::int64_t first_lf = -1, last_lf = -1;
  std::uint8_t first_byte = 0, last_byte = 0;
  std::vector<std::int64_t> head_marks;  // end marks before the first line feed: whether they start a line
                                         // depends on where the run began, known only when joined
  std::int64_t first_end = -1;           // the first end line after the first line feed
  std::int64_t end_run = -1;             // after the last line feed before the byte before it; -1: none in the piece
  std::int64_t tail_run = -1;            // after the last line feed before the piece's last byte; -1: none

  // Makes the piece [from, to), unread; its buffers are kept for reuse.
  void reset(std::int64_t from, std::int64_t to) {
    a = from;
    b = to;
    read_ok = done = ok = false;
    ok_to = a;
    first_lf = last_lf = first_end = end_run = tail_run = -1;
    first_byte = last_byte = 0;
    head_marks.clear();
  }
};

// Checks and decodes the piece's records the way the file layer does, into
// `out`; the piece's bytes up to the first record that fails a check.
std::span<const std::uint8_t> unpack(const Piece& p, const TextEndScan::Document& doc, std::vector<std::uint8_t>& out) {
  const std::int64_t chunks = static_cast<std::int64_t>(p.records.size()) - 1;
  out.resize(static_cast<std::size_t>(chunks * kChunkSize));
  const std::int64_t logical_a = doc.start + p.a, logical_b = doc.start + p.b;
  const std::int64_t skip = logical_a - p.first_chunk * kChunkSize;
  auto good_up_to = [&](std::int64_t i) {
    const std::int64_t n = std::clamp<std::int64_t>(i * kChunkSize - skip, 0, p.b - p.a);
    return std::span<const std::uint8_t>(out.data() + skip, static_cast<std::size_t>(n));
  };
  for (std::int64_t i = 0; i < chunks; ++i) {
    const std::uint32_t pos = p.records[static_cast<std::size_t>(i)];
    const std::size_t length = static_cast<std::uint16_t>(p.records[static_cast<std::size_t>(i) + 1] - pos);
    const std::size_t at = pos - p.records[0];
    if (length < kChunkHeaderSize || length > kChunkBufferSize || at + length > p.raw.size()) return good_up_to(i);
    const std::uint8_t* rec = p.raw.data() + at;
    const std::int64_t chunk = p.first_chunk + i;
    if (get_le32(rec) != pos || get_le16(rec + 4) != length || get_le32(rec + 6) != chunk * kChunkSize) return good_up_to(i);
    const auto dest = std::span<std::uint8_t>(out.data() + i * kChunkSize, static_cast<std::size_t>(kChunkSize));
    const auto produced = lz_decode(std::span<const std::uint8_t>(rec + kChunkHeaderSize, length - kChunkHeaderSize), dest);
    if (!produced || *produced != get_le16(rec + 10)) return good_up_to(i);
    // The bytes of the document in this chunk must have been produced.
    const std::int64_t needed = std::min(kChunkSize, logical_b - chunk * kChunkSize);
    if (static_cast<std::int64_t>(*produced) < needed) return good_up_to(i);
  }
  return good_up_to(chunks);  // all of it, unless the table's entries stopped short
}

// Scans the piece's bytes d (document offsets p.a to p.b).
void scan(Piece& p, std::span<const std::uint8_t> d) {
  const std::uint8_t* t = d.data();
  const std::size_t n = d.size();
  p.first_byte = t[0];
  p.last_byte = t[n - 1];
  if (const void* lf = std::memchr(t, kLineFeed, n)) p.first_lf = p.a + (static_cast<const std::uint8_t*>(lf) - t);
  if (const void* lf = memrchr(t, kLineFeed, n)) p.last_lf = p.a + (static_cast<const std::uint8_t*>(lf) - t);
  if (const void* lf = memrchr(t, kLineFeed, n - 1)) p.tail_run = p.a + (static_cast<const std::uint8_t*>(lf) - t) + 1;

  // The letters of the end marks, both cases, in document order: rare in
  // text, so most bytes are passed at memchr's speed.
  auto find = [&](std::size_t from, std::uint8_t c) {
    const void* hit = from < n ? std::memchr(t + from, c, n - from) : nullptr;
    return hit == nullptr ? n : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - t);
  };
  std::size_t upper = find(1, 'Q'), lower = find(1, 'q');
  std::size_t searched = 0;  // line feeds looked for below here
  std::int64_t run = -1;     // the start of the run holding `searched`, -1 while no line feed was seen
  while (upper < n || lower < n) {
    const std::size_t j = std::min(upper, lower);
    if (j == upper)
      upper = find(j + 1, 'Q');
    else
      lower = find(j + 1, 'q');
    const std::size_t at = j - 1;
    if (!mark_lead(t[at])) continue;
    if (at > searched) {
      if (const void* lf = memrchr(t + searched, kLineFeed, at - searched))
        run = p.a + (static_cast<const std::uint8_t*>(lf) - t) + 1;
      searched = at;
    }
    const std::int64_t pos = p.a + static_cast<std::int64_t>(at);
    if (run < 0) {
      if (p.head_marks.size() == kMaxHeadMarks) return;  // too many to be sure of: not ok
      p.head_marks.push_back(pos);
    } else if (starts_line(pos, run)) {
      p.first_end = pos;
      if (const void* lf = at > 0 ? memrchr(t, kLineFeed, at - 1) : nullptr)
        p.end_run = p.a + (static_cast<const std::uint8_t*>(lf) - t) + 1;
      break;
    }
  }
  p.ok = true;
}

// A queue of pieces for the threads, filled and joined on the calling thread.
class Scanners {
 public:
  Scanners(const TextEndScan::Document& doc, unsigned threads) : doc_(doc) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  ~Scanners() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      queue_.clear();  // pieces read past the end found are not scanned
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Scanners(const Scanners&) = delete;
  Scanners& operator=(const Scanners&) = delete;

  void submit(Piece& p) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(&p);
    }
    ready_.notify_one();
  }
  void wait_for(const Piece& p) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return p.done; });
  }

 private:
  void work() {
    std::vector<std::uint8_t> out;
    for (;;) {
      Piece* p = nullptr;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        p = queue_.front();
        queue_.pop_front();
      }
      if (p->read_ok) {
        const auto bytes = doc_.packed ? unpack(*p, doc_, out) : std::span<const std::uint8_t>(p->raw);
        if (!bytes.empty()) scan(*p, bytes);
        p->ok_to = p->ok ? p->a + static_cast<std::int64_t>(bytes.size()) : p->a;
      }
      {
        std::lock_guard lock(mutex_);
        p->done = true;
      }
      done_.notify_all();
    }
  }

  const TextEndScan::Document& doc_;
  std::mutex mutex_;
  std::condition_variable ready_, done_;
  std::deque<Piece*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Reads piece [a, b) from the file on the calling thread.
class PieceReader {
 public:
  PieceReader(InputFile& file, const TextEndScan::Document& doc) : file_(file), doc_(doc) {}

  // Packed: the chunk table's entries for the chunks from `from` to the end.
  bool read_table(std::int64_t from) {
    first_chunk_ = (doc_.start + from) / kChunkSize;
    const std::int64_t last = (doc_.start + doc_.length - 1) / kChunkSize;
    // The file layer reads four entries from the chunk's own: so must they be here.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(4 * (last - first_chunk_ + 4)));
    if (!read_at(4 * first_chunk_, bytes)) return false;
    table_.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = get_le32(bytes.data() + 4 * i);
    return true;
  }

  void read(Piece& p) {
    p.read_ok = false;
    if (!doc_.packed) {
      p.raw.resize(static_cast<std::size_t>(p.b - p.a));
      p.read_ok = read_at(doc_.start + p.a, p.raw);
      return;
    }
    p.first_chunk = (doc_.start + p.a) / kChunkSize;
    const std::int64_t end_chunk = (doc_.start + p.b - 1) / kChunkSize + 1;
    const auto first = static_cast<std::size_t>(p.first_chunk - first_chunk_);
    const auto last = static_cast<std::size_t>(end_chunk - first_chunk_);
    p.records.assign(table_.begin() + static_cast<std::ptrdiff_t>(first),
                     table_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // The records of a sound table follow one another: read them at once,
    // up to an entry that breaks the rule (the piece then stops short).
    std::size_t sound = 0;
    while (sound + 1 < p.records.size() && p.records[sound + 1] > p.records[sound] &&
           p.records[sound + 1] - p.records[sound] <= kChunkBufferSize)
      ++sound;
    if (sound == 0) return;
    p.records.resize(sound + 1);
    p.raw.resize(p.records.back() - p.records.front());
    p.read_ok = read_at(p.records.front(), p.raw);
  }

 private:
  bool read_at(std::int64_t pos, std::span<std::uint8_t> to) {
    return file_.seek(pos) && file_.read(to) == to.size() && !file_.last_read_failed();
  }

  InputFile& file_;
  const TextEndScan::Document& doc_;
  std::int64_t first_chunk_ = 0;
  std::vector<std::uint32_t> table_;
};

}  // namespace

std::optional<TextEndScan::End> TextEndScan::find(InputFile& file, const Document& doc, std::int64_t from,
                                                  std::int64_t run_start) {
  if (!file.is_open() || from < 0 || from >= doc.length || run_start > from || doc.start < 0) return std::nullopt;
  PieceReader reader(file, doc);
  if (doc.packed && !reader.read_table(from)) return std::nullopt;

  // Pieces end on chunk boundaries of the file, so that no record is
  // decoded twice.
  std::vector<std::int64_t> bounds{from};
  for (std::int64_t at = from; at < doc.length;) {
    at = std::min(((doc.start + at) / kPieceSize + 1) * kPieceSize - doc.start, doc.length);
    bounds.push_back(at);
  }
  const std::size_t pieces = bounds.size() - 1;

  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  // The pieces read and not yet joined: a bound on the memory in flight.
  std::vector<Piece> ring(2 * threads + 2);
  Scanners scanners(doc, threads);
  std::size_t next_read = 0;

  std::int64_t run = run_start;  // where the run holding the next piece's first byte began
  End end{-1, -1};               // the end, once found
  std::uint8_t before = 0;       // the last byte of the piece joined before
  for (std::size_t i = 0; i < pieces; ++i) {
    while (next_read < pieces && next_read < i + ring.size()) {
      Piece& p = ring[next_read % ring.size()];
      p.reset(bounds[next_read], bounds[next_read + 1]);
      reader.read(p);
      scanners.submit(p);
      ++next_read;
    }
    Piece& p = ring[i % ring.size()];
    if (end.at >= 0 && end.at + kReadPastEnd <= p.a) break;  // nothing more is read after the end
    scanners.wait_for(p);
    // What could not be read or checked is left to the forward walk, which
    // meets it exactly where it always did; an end found before it stands
    // when the walk would not have read that far.
    if (!p.ok && end.at < 0) return std::nullopt;
    if (end.at < 0) {
      // A mark cut by the pieces' boundary, the marks before the piece's
      // first line feed, the first one after it; no line feed lies
      // between `run` and any of the first two.
      if (i > 0 && mark_lead(before) && mark_letter(p.first_byte) && starts_line(p.a - 1, run)) end = {p.a - 1, run};
      for (std::int64_t m : p.head_marks)
        if (end.at < 0 && starts_line(m, run)) end = {m, run};
      if (end.at < 0 && p.first_end >= 0) end = {p.first_end, p.end_run >= 0 ? p.end_run : run};
      if (end.at < 0 && i + 1 == pieces && p.ok_to == p.b) end = {doc.length, p.tail_run >= 0 ? p.tail_run : run};
    }
    if (p.ok_to < p.b) {
      if (end.at < 0 || end.at + kReadPastEnd > p.ok_to) return std::nullopt;
      break;
    }
    if (p.last_lf >= 0) run = p.last_lf + 1;
    before = p.last_byte;
  }
  // The run must hold the byte before the end to tell anything.
  if (end.run > end.at - 1) end.run = -1;
  return end;
}

}  // namespace lumo
