#include "index/library_folder.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "fulltext/stored_document.h"
#include "hdx/format.h"
#include "hdx/library.h"
#include "hdx/trailer.h"
#include "index/volume_file.h"
#include "library_reader.h"
#include "output_files.h"

namespace hdx {

namespace fs = std::filesystem;
using fulltext::DocumentInfo;
using fulltext::DocumentKey;
using fulltext::DocumentSink;

namespace {

// Text handed to the sink at a time: small at first, since a reader looking
// for the first hit may stop early, then larger.
constexpr std::size_t kFirstPiece = 4096;
constexpr std::size_t kPiece = 64 * 1024;

constexpr std::size_t kMaxSlices = 8;

// Hands bytes [from, to) of a file to the sink in pieces; false when the
// sink wants no more.
void pieces(VolumeFile& v, std::uint64_t from, std::uint64_t to, DocumentSink& sink) {
  for (std::size_t size = kFirstPiece; from < to; size = std::min(size * 2, kPiece)) {
    const auto piece = v.read(from, static_cast<std::size_t>(std::min<std::uint64_t>(size, to - from)));
    if (piece.empty()) return;
    from += piece.size();
    if (!sink.text(piece)) return;
  }
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

// The slots of a volume's name directory; BuildError when it is damaged.
std::size_t directory_slots(VolumeFile& v, const std::string& file) {
  if (v.size() < kDocAreaBase) throw BuildError(file + ": damaged volume: shorter than its name directory");
  const std::uint32_t length = be32(v.read(12, 4), 0);
  if (length < 6 || (length - 2) / 4 > (kDocAreaBase - 18) / 4)
    throw BuildError(file + ": damaged volume: bad name directory length");
  return (length - 2) / 4;
}

// Walks every chain of the name directory at once, always taking the
// smallest offset not yet visited: chains run forwards through the file, so
// the documents come in file order and a packed volume's chunks are decoded
// once. A chain that leaves the file or meets a visited entry ends there.
// Only the chains of slots s with s % slices == slice are walked.
template <class F>
void for_each_directory_entry(VolumeFile& v, const std::string& file, std::size_t slice, std::size_t slices,
                              F&& visit) {
  const std::size_t slots = directory_slots(v, file);
  const std::uint64_t area = v.size() - kDocAreaBase;
  const auto usable = [&](std::uint32_t p) { return p != 0 && p < area && area - p >= 50; };
  std::set<std::uint32_t> pending, visited;
  for (std::size_t s = slice; s < slots; s += slices)
    if (const std::uint32_t p = le32(v.read(18 + 4 * s, 4), 0); usable(p)) pending.insert(p);
  while (!pending.empty()) {
    const std::uint32_t p = *pending.begin();
    pending.erase(pending.begin());
    if (!visited.insert(p).second) continue;
    if (const std::uint32_t next = be32(v.read(kDocAreaBase + p + 16, 4), 0); usable(next) && !visited.contains(next))
      pending.insert(next);
    visit(p);
  }
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fa = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    const auto fb = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (fa != fb) return false;
  }
  return true;
}

// The offset of the document named `name` in a volume, found through its
// hash chain as the reader finds it; the user-document file passes over
// entries marked deleted.
std::optional<std::uint32_t> find_entry(VolumeFile& v, const std::string& file, const std::string& name,
                                        bool skip_deleted) {
  const std::size_t slots = directory_slots(v, file);
  const std::uint64_t area = v.size() - kDocAreaBase;
  std::set<std::uint32_t> seen;
  for (std::uint32_t p = le32(v.read(18 + 4 * (name_hash(name) % slots), 4), 0);
       p != 0 && p < area && area - p >= 50 && seen.insert(p).second;) {
    const auto entry = v.read(kDocAreaBase + p, 50);
    const std::vector<std::uint8_t> e(entry.begin(), entry.end());
    const std::uint32_t next = be32(e, 16);
    const std::uint32_t l = be32(e, 10);
    if (!(skip_deleted && e[5] == 'd') && l >= 37 && l - 36 <= area - p - 50) {
      const auto stored = v.read(kDocAreaBase + p + 50, l - 36);
      std::string s(stored.begin(), stored.end());
      s.resize(std::min(s.size(), s.find('\0')));
      if (same_name(s, name)) return p;
    }
    p = next;
  }
  return std::nullopt;
}

// Hands one stored document's text to the sink in pieces; false when its
// header cannot be set up.
bool emit(VolumeFile& v, std::uint32_t offset, DocumentInfo info, DocumentSink& sink) {
  const std::uint64_t start = kDocAreaBase + std::uint64_t{offset};
  const auto head = v.read(start, fulltext::kHeaderLimit);
  const auto header = fulltext::read_stored_header(head);
  if (!header) return false;
  if (info.title.empty()) info.title = header->name;
  sink.begin(info);
  pieces(v, start + header->text_offset, std::min<std::uint64_t>(start + header->length, v.size()), sink);
  sink.end();
  return true;
}

std::optional<fulltext::StoredHeader> header_at(VolumeFile& v, std::uint32_t offset) {
  return fulltext::read_stored_header(v.read(kDocAreaBase + std::uint64_t{offset}, fulltext::kHeaderLimit));
}

}  // namespace

LibraryFolder::~LibraryFolder() = default;

std::optional<fs::path> LibraryFolder::find(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(dir_ / name, ec)) return dir_ / name;
  std::string short_name = name;
  if (const auto dot = name.find('.'); dot != std::string::npos)
    short_name = name.substr(0, std::min<std::size_t>(dot, 8)) + "." + name.substr(dot + 1, 3);
  for (const auto& e : fs::directory_iterator(dir_.empty() ? fs::path(".") : dir_, ec)) {
    const std::string f = lower(e.path().filename().string());
    if (e.is_regular_file(ec) && (f == lower(name) || f == lower(short_name))) return e.path();
  }
  return std::nullopt;
}

fulltext::FileStamp LibraryFolder::stamp_now(const std::string& name) const {
  const auto path = find(name);
  return path ? fulltext::stamp_file(*path, name) : fulltext::FileStamp{.name = name};
}

LibraryFolder::LibraryFolder(const fs::path& config, std::uintmax_t slice_bytes)
    : config_(config), dir_(config.parent_path()) {
  std::vector<std::uint8_t> cfg = read_file(config);
  if (has_valid_trailer(cfg)) cfg.resize(cfg.size() - kTrailerSize);
  const Library lib = parse_config(std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()), config.string());
  stamps_.push_back(fulltext::stamp_file(config, config.filename().string()));

  std::vector<const Volume*> configured;
  for (const Domain& d : lib.domains)
    for (const Volume& v : d.volumes) configured.push_back(&v);
  for (std::size_t i = 0; i < configured.size(); ++i) {
    const Volume& v = *configured[i];
    if (std::any_of(configured.begin() + static_cast<std::ptrdiff_t>(i) + 1, configured.end(),
                    [&](const Volume* later) { return later->number == v.number; }))
      continue;  // the reader finds the volume of that number defined last
    VolumeEntry e{v.number, v.file, std::nullopt, false};
    if (const std::string twin = user_twin(v.file); !twin.empty()) {
      stamps_.push_back(stamp_now(twin));
      if (auto p = find(twin)) e.path = p;
    }
    if (!e.path) {
      stamps_.push_back(stamp_now(v.file));
      if (auto p = find(v.file)) {
        e.path = p;
        e.packed = v.file.find(".ddb_packed") != std::string::npos;
      }
    }
    // A large volume is read in slices; each slice decodes the chunks that
    // hold its documents, about 1 / slices of them and some shared.
    std::size_t slices = 1;
    if (e.path) {
      std::error_code ec;
      const auto bytes = fs::file_size(*e.path, ec);
      slices = ec || slice_bytes == 0 ? 1 : std::clamp<std::size_t>(bytes / slice_bytes, 1, kMaxSlices);
    }
    for (std::size_t k = 0; k < slices; ++k) parts_.push_back({volumes_.size(), k, slices});
    volumes_.push_back(std::move(e));
  }
  if (std::none_of(stamps_.begin(), stamps_.end(), [&](const auto& s) { return s.name == lib.user_file; }))
    stamps_.push_back(stamp_now(lib.user_file));
  user_file_ = find(lib.user_file);

  // Plain files: those the key bindings name, then those their contents lists name.
  std::vector<std::string> wanted;
  const auto bindings = [&](const std::vector<KeyBinding>& keys) {
    for (const KeyBinding& k : keys)
      if (!k.doc.empty() && k.doc.front() == '@') wanted.push_back(k.doc.substr(1));
  };
  bindings(lib.keys);
  for (const Domain& d : lib.domains) bindings(d.keys);
  std::set<std::string> done;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string name = wanted[i];
    if (!done.insert(lower(name)).second) continue;
    stamps_.push_back(stamp_now(name));
    const auto path = find(name);
    if (!path) continue;
    PlainEntry p{name, *path, false, {}};
    std::ifstream in(*path, std::ios::binary);
    std::string line;
    if (std::getline(in, line) && !line.empty() && line[0] == '|') {
      p.contents = true;
      p.title = line.substr(1, line.find_first_of("\r\x1F") - 1);
      while (std::getline(in, line)) {
        if (line.size() >= 2 && (line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q')) break;
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        std::string file = line.substr(bar + 1);
        file.erase(0, file.find_first_not_of(' '));
        file.resize(std::min(file.size(), file.find_first_of("\r ")));
        if (!file.empty()) wanted.push_back(file);
      }
    }
    plain_files_.push_back(std::move(p));
  }
}

std::vector<std::string> LibraryFolder::missing_volumes() const {
  std::vector<std::string> missing;
  for (const VolumeEntry& v : volumes_)
    if (!v.path) missing.push_back(v.name);
  return missing;
}

bool LibraryFolder::named_in_library(const std::string& name, OpenFiles& open) const {
  for (const VolumeEntry& v : volumes_) {
    if (v.number == 0 || !v.path) continue;
    auto& f = open.volumes[v.number];
    if (!f) f = std::make_unique<VolumeFile>(*v.path, v.packed);
    if (find_entry(*f, v.name, name, false)) return true;
  }
  return false;
}

void LibraryFolder::read_volume(const VolumeEntry& v, DocumentSink& sink, std::optional<std::uint32_t> only,
                                OpenFiles& open, Slice slice) const {
  if (!v.path) return;
  auto& opened = open.volumes[v.number];
  if (!opened) opened = std::make_unique<VolumeFile>(*v.path, v.packed);
  VolumeFile& file = *opened;
  const auto document = [&](std::uint32_t offset) {
    DocumentInfo info{DocumentKey::in_volume(v.number, offset), {}, fulltext::TextKind::Document, false};
    if (v.number == 0) {
      // The users' own documents; a users' copy of a library document is
      // searched in that document's place instead.
      const auto h = header_at(file, offset);
      if (!h || (h->status == 'd' && !only) || (!only && named_in_library(h->name, open))) return;
      emit(file, offset, info, sink);
      return;
    }
    if (user_file_) {
      const auto h = header_at(file, offset);
      if (!h) return;
      if (!open.users) open.users = std::make_unique<VolumeFile>(*user_file_, false);
      if (const auto copy = find_entry(*open.users, user_file_->string(), h->name, true)) {
        info.title = h->name;
        info.user_copy = true;
        if (emit(*open.users, *copy, info, sink)) return;
        info.user_copy = false;
      }
    }
    emit(file, offset, info, sink);
  };
  if (only)
    document(*only);
  else
    for_each_directory_entry(file, v.name, slice.slice, slice.slices, document);
}

void LibraryFolder::read_plain(const PlainEntry& p, DocumentSink& sink) const {
  VolumeFile file(p.path, false);
  // Trailing end-of-file marks are not part of the text.
  std::uint64_t end = file.size();
  while (end > 0 && file.read(end - 1, 1)[0] == 0x1A) --end;
  DocumentInfo info{DocumentKey::plain_file(p.name), p.contents ? p.title : p.name,
                    p.contents ? fulltext::TextKind::Contents : fulltext::TextKind::Plain, false};
  sink.begin(info);
  pieces(file, 0, end, sink);
  sink.end();
}

void LibraryFolder::read_part(std::size_t part, DocumentSink& sink) const {
  if (part < parts_.size()) {
    OpenFiles open;
    read_volume(volumes_[parts_[part].volume], sink, std::nullopt, open, parts_[part]);
    return;
  }
  for (const PlainEntry& p : plain_files_) read_plain(p, sink);
}

bool LibraryFolder::read_document(const DocumentKey& key, DocumentSink& sink) const {
  struct Counting : DocumentSink {
    DocumentSink& inner;
    bool seen = false;
    explicit Counting(DocumentSink& s) : inner(s) {}
    void begin(const DocumentInfo& i) override {
      seen = true;
      inner.begin(i);
    }
    bool text(std::span<const std::uint8_t> p) override { return inner.text(p); }
    void end() override { inner.end(); }
  } counting(sink);
  if (key.kind == DocumentKey::Kind::PlainFile) {
    for (const PlainEntry& p : plain_files_)
      if (p.name == key.file) {
        read_plain(p, counting);
        break;
      }
  } else {
    const std::lock_guard lock(reread_mutex_);
    for (const VolumeEntry& v : volumes_)
      if (v.number == key.volume) read_volume(v, counting, key.offset, reread_files_, Slice{0, 0, 1});
  }
  return counting.seen;
}

}  // namespace hdx
