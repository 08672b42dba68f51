#include "reader/search/chunk_skipper.h"

#include "reader/service/docid.h"

namespace lumo {

ChunkSkipper::ChunkSkipper(Document& document, BufferPool& pool, Library& library, std::string folded_pattern,
                           ScanAhead::Compare compare, const std::array<std::uint8_t, 256>& compared,
                           const ScanAhead::Tuning& tuning)
    : document_(document),
      pool_(pool),
      library_(library),
      pattern_(std::move(folded_pattern)),
      compare_(compare),
      compared_(compared),
      tuning_(tuning) {
  // Nothing to look for: every line is the walk's.
  given_up_ = pattern_.empty();
}

ChunkSkipper::~ChunkSkipper() = default;

std::optional<ScanAhead::Source> ChunkSkipper::look_ahead_source(Document& document, Library& library,
                                                                const TextBuffer& chunk,
                                                                const ScanAhead::Tuning& tuning) {
  const DocId& ref = document.ref();
  if (ref.kind() != kDocidVolume && ref.kind() != kDocidPlainFile) return std::nullopt;
  if (ref.kind() == kDocidVolume && !library.volume_file_exists(docid_volume(ref))) return std::nullopt;
  FileLayer& layer = library.file_layer();
  const std::int32_t length = layer.doc_length();
  if (length <= 0 || length - chunk.end() < tuning.min_left) return std::nullopt;
  // A second handle on the document's file for the look-ahead. Opening it
  // sets the file layer up for that file: the open document's state is put
  // back, its caches emptied, and a file that is not read as the open one is
  // (a user's copy made since) is not used.
  const bool packed = layer.packed();
  ScanAhead::Source source;
  source.file = library.open_ref(ref).file;
  const bool same_kind = layer.packed() == packed;
  layer.reset_volume_state();
  layer.set_packed(packed);
  if (!source.file.is_open() || !same_kind) return std::nullopt;
  source.packed = packed;
  source.doc_start = layer.doc_start();
  source.doc_length = length;
  return source;
}

bool ChunkSkipper::start(const TextBuffer& chunk) {
  given_up_ = true;  // one try a walk
  auto source = look_ahead_source(document_, library_, chunk, tuning_);
  if (!source) return false;
  ahead_ = std::make_unique<ScanAhead>(std::move(*source), pattern_, compare_, compared_, chunk.start,
                                       std::span<const std::uint8_t>(chunk.text(), chunk.length), tuning_);
  return true;
}

TextBuffer& ChunkSkipper::load_chunk(Document& document, BufferPool& pool, Library& library, std::int32_t start) {
  const DocId& ref = document.ref();
  TextBuffer* b = pool.find_newest(ref, [start](const TextBuffer& t) { return t.start == start; });
  if (b == nullptr) {
    b = pool.get_buf();
    library.doc_seek(start);
    pool.read_buf(*b);
    pool.adopt(*b, ref);
  }
  pool.set_current(b, b->text());
  return *b;
}

TextPos ChunkSkipper::resume_at(std::int32_t stop) {
  for (const std::int32_t s : ahead_->recent()) load_chunk(s);
  const TextBuffer& b = load_chunk(stop);
  // The pool cut the chunk elsewhere than the look-ahead: the file is not
  // what it was; the walk reads on alone.
  if (!b.at_end && b.end() != ahead_->stop_end()) ahead_.reset();
  // As next_line arrives here from the line that ends the chunk before.
  while (document_.is_format_line()) document_.skip_line();
  return document_.is_at_end() ? 0 : document_.ptr_pos();
}

TextPos ChunkSkipper::next(TextPos p) {
  if (given_up_ && !ahead_) return document_.next_line(p);
  if (first_ == 0) first_ = p;
  const std::span<const std::uint8_t> line = document_.line_at(p);
  const TextBuffer& chunk = *pool_.cur_buf();
  // Only the line that ends a chunk hands over to the look-ahead.
  if (line.empty() || chunk.at_end || line.data() + line.size() < chunk.text() + chunk.length)
    return document_.next_line(p);
  if (!ahead_) {
    if (p - first_ < tuning_.min_walked || !start(chunk)) return document_.next_line(p);
  }
  const std::int32_t from = chunk.end();
  const std::int32_t stop = ahead_->next_stop(from, [this](std::int32_t s) { load_chunk(s); });
  if (stop < 0) {
    ahead_.reset();
    return document_.next_line(p);
  }
  if (stop == from) return document_.next_line(p);
  return resume_at(stop);
}

}  // namespace lumo
