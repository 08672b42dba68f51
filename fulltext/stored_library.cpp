/*
 * Feeds a library's texts to a sink, framed by begin and end. The constructor settles the parts
 * and follows contents lists from file to file; read_part then walks a slice of a volume's
 * directory, or the plain files, and read_document gives a single document by its key. Both reach
 * volumes through read_volume, which chooses between the users' copy and the library text and
 * leaves the sending to emit and pieces. The storage is held by reference and must outlive this
 * object.
 */
#include "fulltext/stored_library.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "fulltext/name_directory.h"
#include "fulltext/stored_document.h"

namespace fulltext {

namespace {

constexpr std::size_t kFirstPiece = 4096;    // a reader after the first hit may stop early
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kMaxSlices = 8;

// Hands bytes [from, to) to the sink in pieces, until it wants no more.
void pieces(StoredBytes& v, std::uint64_t from, std::uint64_t to, DocumentSink& sink) {
  // The sizes asked for run 4096, 8192 and so on up to 65536, so with full reads a text of 10,000
  // bytes goes out as 4096 and 5904. The position moves by what was read, which also covers a
  // short read.
  for (std::size_t size = kFirstPiece; from < to; size = std::min(size * 2, kPiece)) {
    const auto piece = v.read(from, static_cast<std::size_t>(std::min<std::uint64_t>(size, to - from)));
    if (piece.empty()) return;
    from += piece.size();
    if (!sink.text(piece)) return;
  }
}

// Walks the chains of the slots s with s % slices == slice all at once,
// always taking the smallest offset not yet visited. A chain that leaves
// the file or meets a visited entry ends there.
template <class F>
void for_each_directory_entry(StoredBytes& v, std::size_t slice, std::size_t slices, F&& visit) {
  const std::size_t slots = directory_slots(v);
  const std::uint64_t area = v.size() - kDocAreaBase;
  std::set<std::uint32_t> pending, visited;
  for (std::size_t s = slice; s < slots; s += slices)
    if (const std::uint32_t p = chain_head(v, s)) pending.insert(p);
  while (!pending.empty()) {
    const std::uint32_t p = *pending.begin();
    pending.erase(pending.begin());
    if (!visited.insert(p).second) continue;
    // With heads 100 and 500, and 100 linking to 300, the visits go 100, 300, 500. A usable link
    // back to a smaller offset is still followed, and is then the next one visited.
    if (const std::uint32_t next = next_entry(v, p); usable_entry(next, area) && !visited.contains(next))
      pending.insert(next);
    visit(p);
  }
}

std::optional<StoredHeader> header_at(StoredBytes& v, std::uint32_t offset) {
  return read_stored_header(v.read(kDocAreaBase + offset, kHeaderLimit));
}

// One stored document's text to the sink; false when its header cannot be set up.
bool emit(StoredBytes& v, std::uint32_t offset, DocumentInfo info, DocumentSink& sink) {
  const std::uint64_t start = kDocAreaBase + offset;
  const auto header = header_at(v, offset);
  // The header is checked before begin, so false means the sink has heard nothing and the caller
  // may still send another text for this document.
  if (!header) return false;
  if (info.title.empty()) info.title = header->name;
  sink.begin(info);
  // A stored length that reaches past the end of the file is cut there, and end still follows.
  pieces(v, start + header->text_offset, std::min<std::uint64_t>(start + header->length, v.size()), sink);
  sink.end();
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The lines of a plain file's first bytes (at most 1 MiB: a contents list is short).
std::vector<std::string> lines_of(StoredBytes& f) {
  const auto bytes = f.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(f.size(), 1 << 20)));
  std::vector<std::string> lines;
  std::string line;
  for (const std::uint8_t b : bytes) {
    if (b == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(static_cast<char>(b));
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

StoredLibrary::StoredLibrary(const LibraryStorage& storage, std::uint64_t slice_bytes) : storage_(storage) {
  for (const StoredVolume& v : storage.volumes()) {
    // With slices of 4 MiB, a file of 3 MiB gives 0, raised to 1; 11 MiB gives 2, and 100 MiB
    // gives 25, cut to 8. A slice size of 0 means one part per volume and must not reach the
    // division.
    const std::size_t slices =
        slice_bytes == 0 ? 1 : std::clamp<std::size_t>(static_cast<std::size_t>(v.file_size / slice_bytes), 1, kMaxSlices);
    for (std::size_t k = 0; k < slices; ++k) parts_.push_back({v.number, v.name, k, slices});
  }
  // The plain files of the key bindings, then those their contents lists name.
  std::vector<std::string> wanted = storage.bound_plain_files();
  std::set<std::string> done;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A copy, because the loop adds names to wanted while walking it, and push_back can move the
    // strings.
    const std::string name = wanted[i];
    // Names are compared without ASCII case, so contents lists that name each other end the loop
    // instead of circling.
    if (!done.insert(lower(name)).second) continue;
    plain_file_names_.push_back(name);
    const auto file = storage.open_plain_file(name);
    if (!file) continue;
    PlainFile p{name, false, {}};
    const auto lines = lines_of(*file);
    if (!lines.empty() && !lines[0].empty() && lines[0][0] == '|') {
      p.contents = true;
      // For "|Games" and a CR, the CR is found at 6, so 5 characters are taken. With neither mark
      // present, npos - 1 still reaches past the end and the rest of the line is taken.
      p.title = lines[0].substr(1, lines[0].find_first_of("\r\x1F") - 1);
      for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        if (line.size() >= 2 && (line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q')) break;
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        std::string entry = line.substr(bar + 1);
        entry.erase(0, entry.find_first_not_of(' '));
        // "Chess|  CHESS.TXT 1" leaves "CHESS.TXT". An entry of blanks alone was emptied by the
        // erase above and is skipped below.
        entry.resize(std::min(entry.size(), entry.find_first_of("\r ")));
        if (!entry.empty()) wanted.push_back(entry);
      }
    }
    plain_files_.push_back(std::move(p));
  }
}

void StoredLibrary::read_volume(std::uint16_t volume, DocumentSink& sink, std::optional<std::uint32_t> only,
                                Part part, OpenFiles& open) const {
  auto& opened = open.volumes[volume];
  if (!opened) opened = storage_.open_volume(volume);
  if (!opened) return;
  StoredBytes& file = *opened;
  const auto document = [&](std::uint32_t offset) {
    DocumentInfo info{DocumentKey::in_volume(volume, offset), {}, TextKind::Document, false};
    if (volume == 0) {
      // The users' own documents; a users' copy of a library document is
      // searched in that document's place instead.
      const auto h = header_at(file, offset);
      // A document asked for by its offset skips the tests for deleted documents and copies, which
      // only decide what a walk of the volume gives.
      if (!h || (!only && (h->status == 'd' || storage_.in_library(h->name)))) return;
      emit(file, offset, info, sink);
      return;
    }
    const auto h = header_at(file, offset);
    if (!h) return;
    if (const auto copy = storage_.user_copy_of(h->name)) {
      if (!open.users) open.users = storage_.open_user_file();
      if (open.users) {
        info.title = h->name;
        info.user_copy = true;
        // When the copy's header cannot be set up, nothing has reached the sink, so the library's
        // own text is sent below with the flag taken back.
        if (emit(*open.users, *copy, info, sink)) return;
        info.user_copy = false;
      }
    }
    emit(file, offset, info, sink);
  };
  if (only)
    document(*only);
  else
    for_each_directory_entry(file, part.slice, part.slices, document);
}

void StoredLibrary::read_plain(const PlainFile& p, DocumentSink& sink) const {
  const auto file = storage_.open_plain_file(p.name);
  if (!file) return;
  // Trailing end-of-file marks are not part of the text.
  std::uint64_t end = file->size();
  while (end > 0 && file->read(end - 1, 1)[0] == 0x1A) --end;
  sink.begin({DocumentKey::plain_file(p.name), p.contents ? p.title : p.name,
              p.contents ? TextKind::Contents : TextKind::Plain, false});
  pieces(*file, 0, end, sink);
  sink.end();
}

void StoredLibrary::read_part(std::size_t part, DocumentSink& sink) const {
  if (part < parts_.size()) {
    // The open files belong to this call alone, so threads reading different parts do not share
    // them.
    OpenFiles open;
    try {
      read_volume(parts_[part].volume, sink, std::nullopt, parts_[part], open);
    } catch (const std::exception& e) {
      const std::string what = e.what();
      if (what.rfind(parts_[part].name, 0) == 0) throw;
      throw std::runtime_error(parts_[part].name + ": " + what);
    }
    return;
  }
  for (const PlainFile& p : plain_files_) read_plain(p, sink);
}

bool StoredLibrary::read_document(const DocumentKey& key, DocumentSink& sink) const {
  // Tells whether the document was given.
  struct Seen : DocumentSink {
    DocumentSink& inner;
    bool seen = false;
    explicit Seen(DocumentSink& s) : inner(s) {}
    void begin(const DocumentInfo& i) override {
      seen = true;
      inner.begin(i);
    }
    bool text(std::span<const std::uint8_t> p) override { return inner.text(p); }
    void end() override { inner.end(); }
  } seen(sink);
  if (key.kind == DocumentKey::Kind::PlainFile) {
    for (const PlainFile& p : plain_files_)
      if (p.name == key.file) {
        read_plain(p, seen);
        break;
      }
  } else {
    // The lock guards the files kept open and is held while the sink runs, so a sink must not call
    // read_document for a volume's document from its own callbacks.
    const std::lock_guard lock(reread_mutex_);
    read_volume(key.volume, seen, key.offset, Part{key.volume, {}, 0, 1}, reread_files_);
  }
  return seen.seen;
}

}  // namespace fulltext
