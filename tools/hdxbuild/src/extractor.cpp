// Reading a library back into the model. Each document's text is turned
// into the source syntax (index and list entries naming their targets) and
// encoded again with the library's own places; only when that gives the
// same bytes is the structured form kept, otherwise the text stays raw.
#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "document_encoder.h"
#include "document_source.h"
#include "hdx/cp437.h"
#include "hdx/extract.h"
#include "hdx/trailer.h"
#include "library_reader.h"
#include "names.h"
#include "output_files.h"
#include "parallel_for.h"
#include "staged_folder.h"
#include "volume_writer.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

// A configured name on disk: as it stands, in another letter case, or in
// its DOS 8.3 form (man1.ddb_packed is MAN1.DDB on a DOS disk).
std::optional<fs::path> find_file(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::is_regular_file(dir / name, ec)) return dir / name;
  std::string short_name = name;
  if (auto dot = name.find('.'); dot != std::string::npos)
    short_name = name.substr(0, std::min<std::size_t>(dot, 8)) + "." + name.substr(dot + 1, 3);
  for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    const std::string f = lower(e.path().filename().string());
    if (e.is_regular_file() && (f == lower(name) || f == lower(short_name))) return e.path();
  }
  return std::nullopt;
}

std::vector<uint8_t> without_trailer(std::vector<uint8_t> bytes) {
  if (has_valid_trailer(bytes)) bytes.resize(bytes.size() - kTrailerSize);
  return bytes;
}

using Warnings = std::vector<std::string>;

struct RawDoc {
  uint16_t volume = 0;
  uint32_t offset = 0;
  std::span<const uint8_t> bytes;  // in the volume's contents, which the extractor keeps
  std::string file;
  bool user = false;
};

class Extractor {
 public:
  explicit Extractor(const fs::path& config) : config_(config), dir_(config.parent_path()) {}

  ReadLibrary run() {
    ReadLibrary out;
    const auto cfg = without_trailer(read_file(config_));
    out.library = parse_config(std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()), config_.string());
    out.base_name = lower(config_.extension().string()) == ".cfg" ? config_.stem().string() : config_.filename().string();
    lib_ = &out.library;
    for (Domain& d : lib_->domains) dedupe_keys(d.keys, "domain " + d.name);
    dedupe_keys(lib_->keys, "the library");
    // A volume number defined twice: the reader finds the one defined last.
    std::map<uint16_t, const Volume*> last;
    for (Domain& d : lib_->domains)
      for (Volume& v : d.volumes) last[v.number] = &v;
    for (Domain& d : lib_->domains)
      std::erase_if(d.volumes, [&](const Volume& v) {
        if (last[v.number] == &v) return false;
        warn(v.file + ": volume number " + std::to_string(v.number) + " is defined again later; this one is dropped");
        return true;
      });
    for (Domain& d : lib_->domains)
      for (Volume& v : d.volumes) load_volume(v);
    if (auto user = find_file(dir_, lib_->user_file)) load_raw(*user, 0, lib_->user_file, true);

    for (const RawDoc& r : raw_)
      if (!r.user) {
        const std::string name = stored_name(r);
        by_place_[{r.volume, r.offset}] = name;
        by_name_.emplace(fold(cp437_to_utf8(name)), std::pair{r.volume, r.offset});
      }
    std::map<std::pair<uint16_t, uint32_t>, Volume*> vol_of;
    for (Domain& d : lib_->domains)
      for (Volume& v : d.volumes) vol_of[{v.number, 0}] = &v;
    std::vector<Decoded> decoded = decode_all();
    for (std::size_t k = 0; k < raw_.size(); ++k) {
      for (std::string& w : decoded[k].warnings) warn(std::move(w));
      if (raw_[k].user)
        lib_->user_documents.push_back(std::move(decoded[k].doc));
      else
        vol_of[{raw_[k].volume, 0}]->documents.push_back(std::move(decoded[k].doc));
    }
    load_plain_files();
    for (const auto& [place, name] : by_place_) out.places.emplace(place, cp437_to_utf8(name));
    out.warnings = std::move(warnings_);
    return out;
  }

 private:
  fs::path config_;
  fs::path dir_;
  Library* lib_ = nullptr;
  std::vector<RawDoc> raw_;
  std::vector<std::vector<uint8_t>> contents_;  // of every volume read, which raw_ points into
  std::map<std::pair<uint16_t, uint32_t>, std::string> by_place_;  // code page 437 names
  std::map<std::string, std::pair<uint16_t, uint32_t>> by_name_;   // folded UTF-8 names
  std::vector<std::string> warnings_;
  std::set<std::string> wanted_files_;

  static std::string fold(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
  }

  void warn(const std::string& w) { warnings_.push_back(w); }

  // A document read back, with the warnings it gave, in their order.
  struct Decoded {
    Document doc;
    Warnings warnings;
    std::exception_ptr error;
  };

  // Every stored document decoded, on all cores: each one only reads what
  // run() gathered before (the places and names of all documents), and
  // says what it has to say in its own list, so that the warnings and the
  // first error come out as they would one document after another.
  std::vector<Decoded> decode_all() const {
    std::vector<Decoded> decoded(raw_.size());
    parallel_for(raw_.size(), [&](std::size_t k) {
      try {
        decoded[k].doc = decode(raw_[k], decoded[k].warnings);
      } catch (...) {
        decoded[k].error = std::current_exception();
      }
    });
    for (const Decoded& d : decoded)
      if (d.error) std::rethrow_exception(d.error);
    return decoded;
  }

  void dedupe_keys(std::vector<KeyBinding>& keys, const std::string& where) {
    // The reader takes the definition that comes last in the file.
    std::vector<KeyBinding> kept;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      if (std::any_of(kept.begin(), kept.end(), [&](const KeyBinding& k) { return k.key == it->key; })) {
        warn(where + ": key " + key_name(it->key) + " is bound twice; the later binding is kept");
        continue;
      }
      kept.insert(kept.begin(), *it);
    }
    for (const KeyBinding& k : kept)
      if (!k.doc.empty() && k.doc.front() == '@') wanted_files_.insert(k.doc.substr(1));
    keys = std::move(kept);
  }

  void load_volume(const Volume& v) {
    auto path = find_file(dir_, v.file);
    if (!path) {
      if (user_twin(v.file) != lib_->user_file)
        warn(v.file + ": volume file not found; volume " + std::to_string(v.number) + " is extracted empty");
      return;
    }
    load_raw(*path, v.number, v.file, false);
  }

  void load_raw(const fs::path& path, uint16_t number, const std::string& name, bool user) {
    std::vector<uint8_t> bytes = without_trailer(read_file(path));
    if (!user && name.find(".ddb_packed") != std::string::npos) bytes = unpack_volume(bytes, path.string());
    if (!user) {
      for (Domain& d : lib_->domains)
        for (Volume& v : d.volumes)
          if (v.number == number && bytes.size() >= 12) std::copy_n(bytes.begin(), 12, v.preamble.begin());
    }
    for (const StoredEntry& e : volume_entries(bytes, path.string()))
      raw_.push_back({number, e.offset, e.bytes, path.string(), user});
    contents_.push_back(std::move(bytes));
  }

  std::string where(const RawDoc& r) const { return r.file + ": document at offset " + std::to_string(r.offset); }

  // The name stored in the document record (code page 437).
  std::string stored_name(const RawDoc& r) const {
    const auto& d = r.bytes;
    if (d.size() < 51) throw BuildError(where(r) + ": too short for a document record");
    const uint32_t l = be32(d, 10);
    if (l < 37 || l > d.size() - 14) throw BuildError(where(r) + ": bad document record length");
    std::string name;
    for (std::size_t i = 50; i < 14 + l && d[i]; ++i) name.push_back(char(d[i]));
    return name;
  }

  Target target_of(uint16_t vol, uint32_t off, const RawDoc& r, Warnings& warnings) const {
    if (vol == 0xFFFF && off == 0xFFFFFFFFu) return Target::exit();
    if (vol == 0xFFFF && off == 0xFFFFFFFEu) return Target::previous();
    // A name a header line cannot hold is named by its place instead.
    if (auto it = by_place_.find({vol, off}); it != by_place_.end() && header_value_holds(cp437_to_utf8(it->second)))
      return Target(cp437_to_utf8(it->second));
    if (by_place_.count({vol, off})) return Target::raw(vol, off);
    warnings.push_back(where(r) + ": a target (volume " + std::to_string(vol) + ", offset " + std::to_string(off) +
                       ") names no document; kept as raw bytes");
    return Target::raw(vol, off);
  }

  Document decode(const RawDoc& r, Warnings& warnings) const {
    const auto& d = r.bytes;
    Document doc;
    doc.name = cp437_to_utf8(stored_name(r));
    doc.origin = {r.file, 0};
    std::copy_n(d.begin() + 4, 6, doc.status.begin());
    if (doc.status[1] == 'd' && r.user) {
      doc.deleted = true;
      doc.status[1] = 0;
    }
    const char display = char(d[15]);
    doc.kind = display == 'M' ? Kind::Menu : display == 'I' ? Kind::Index : display == 'L' ? Kind::List : Kind::Text;
    if (const uint16_t pv = be16(d, 20); pv != 0) doc.parent = target_of(pv, be32(d, 22), r, warnings);
    std::size_t at = 14 + be32(d, 10);
    bool first = true;
    std::vector<std::string> lossy;  // what the fields lose, unless the header is kept as bytes
    std::optional<std::string> text;
    while (at + 5 <= d.size()) {
      const uint32_t l = be32(d, at);
      const char type = char(d[at + 4]);
      if (type == 'V') {
        if (at + 12 > d.size()) break;
        doc.width = be16(d, at + 6);
        text = std::string(d.begin() + long(at + 12), d.end());
        break;
      }
      if (l < 1 || l > d.size() - at - 4) throw BuildError(where(r) + ": header record runs past the document");
      if (type == 'L' && first) {
        if (l < 3) throw BuildError(where(r) + ": link record shorter than its count");
        const std::size_t fit = (l - 3) / 9;
        if (be16(d, at + 5) != fit)
          lossy.push_back(where(r) +
                          ": link count differs from the entries the record holds; rebuilt from the entries");
        for (std::size_t e = 0; e < fit; ++e) {
          const std::size_t p = at + 7 + 9 * e;
          doc.links.push_back(
              {Label::bytes(d[p + 1], d[p + 2]), target_of(be16(d, p + 3), be32(d, p + 5), r, warnings), 0});
        }
      } else if (type == 'L' || type == 'V') {
        lossy.push_back(where(r) + ": a second link record is dropped");
      } else {
        doc.records.push_back({type, std::vector<uint8_t>(d.begin() + long(at + 5), d.begin() + long(at + 4 + l))});
      }
      first = false;
      at += 4 + std::size_t(l);
    }
    if (!text) throw BuildError(where(r) + ": no text record");
    doc.unlinked_lines = (doc.kind == Kind::Index || doc.kind == Kind::List) && has_unlinked_line(*text);
    const std::optional<uint16_t> stored_width = doc.width;
    set_text(doc, *text, r, warnings);
    // set_text has checked that the text it chose encodes to the stored
    // one with that width, so the rest of the document is checked with the
    // stored text standing in for it: the same bytes, without encoding the
    // text again.
    std::string chosen_text = std::move(doc.text);
    const std::optional<uint16_t> chosen_width = doc.width;
    const bool structured_text = !doc.raw_text;
    if (structured_text) {
      doc.raw_text = std::move(*text);
      doc.width = stored_width;
    }
    if (!rebuilds_exactly(doc, r) && !keep_stored_header(doc, r, at + 12, warnings))
      for (auto& w : lossy) warnings.push_back(std::move(w));
    if (structured_text) {
      doc.raw_text.reset();
      doc.width = chosen_width;
    }
    doc.text = std::move(chosen_text);
    return doc;
  }

  // Whether the document encodes to its stored bytes again with the
  // library's places (the hash chain field aside, which the volume sets).
  bool rebuilds_exactly(const Document& doc, const RawDoc& r) const {
    try {
      std::vector<std::pair<uint16_t, uint32_t>> places;
      const PreparedDocument p = prepare_document(doc, [&](const Target& t, const std::string& at) -> TargetRef {
        if (t.type == Target::Type::Exit) return {-1, 0xFFFF, 0xFFFFFFFFu};
        if (t.type == Target::Type::Previous) return {-1, 0xFFFF, 0xFFFFFFFEu};
        if (t.type == Target::Type::Raw) return {-1, t.volume, t.offset};
        auto it = by_name_.find(fold(split_name(t.name).name));
        if (it == by_name_.end()) throw BuildError(at + "unknown");
        places.push_back(it->second);
        return {int(places.size()) - 1, 0, 0};
      });
      std::vector<uint8_t> again = encode_document(
          p,
          [&](int i) {
            return Placement{places[std::size_t(i)].first, places[std::size_t(i)].second, {}};
          },
          false);
      const std::span<const uint8_t> stored = r.bytes;
      if (again.size() != stored.size() || stored.size() < kChainFieldAt + 4) return false;
      constexpr std::size_t kAfterChain = kChainFieldAt + 4;
      return std::equal(again.begin(), again.begin() + kChainFieldAt, stored.begin()) &&
             std::equal(again.begin() + kAfterChain, again.end(), stored.begin() + kAfterChain);
    } catch (const BuildError&) {
      return false;
    }
  }

  // A header the fields cannot say is kept as its bytes; the text stays as
  // set_text made it. False when even that does not give the stored bytes.
  bool keep_stored_header(Document& doc, const RawDoc& r, std::size_t text_at, Warnings& warnings) const {
    doc.stored_header =
        std::vector<uint8_t>(r.bytes.begin() + 4, r.bytes.begin() + long(std::min(text_at, r.bytes.size())));
    if (rebuilds_exactly(doc, r)) {
      warnings.push_back(where(r) + " (" + doc.name + "): its header holds what the source fields cannot say; kept as bytes");
      return true;
    }
    doc.stored_header.reset();
    warnings.push_back(where(r) + " (" + doc.name + "): the rebuilt document will differ from the stored one");
    return false;
  }

  // Source syntax for a text, or nullopt when it has no exact one.
  std::optional<std::string> structured(const Document& doc, const std::string& text) const {
    if (!text.empty() && (text.size() < 2 || text.substr(text.size() - 2) != "\r\n")) return std::nullopt;
    if (doc.kind != Kind::Index && doc.kind != Kind::List) return plain_lines(text);
    std::string out;
    for (std::size_t p = 0; p < text.size();) {
      const std::size_t end = text.find("\r\n", p);
      const std::string line = text.substr(p, end - p);
      p = end + 2;
      if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
      out += entry_syntax(doc.kind, line).value_or(cp437_to_utf8(line)) + "\n";
    }
    return out;
  }

  // A text without entries, ending in CR LF: its lines in UTF-8, each
  // ending in LF, when no line holds a CR or LF of its own.
  static std::optional<std::string> plain_lines(std::string_view text) {
    std::size_t line_feeds = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
      if (at == 0 || text[at - 1] != '\r') return std::nullopt;
      ++line_feeds;
    }
    // Every LF follows a CR; as many CRs as LFs means no CR stands alone.
    if (std::size_t(std::count(text.begin(), text.end(), '\r')) != line_feeds) return std::nullopt;
    std::string out = cp437_to_utf8(text);
    std::erase(out, '\r');
    return out;
  }

  std::optional<std::string> target_name(std::string_view digits) const {
    std::size_t i = 0;
    uint64_t off = 0, vol = 0;
    const std::size_t s0 = i;
    while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i]))) off = off * 10 + uint64_t(digits[i++] - '0');
    if (i == s0 || i >= digits.size() || digits[i] != ',') return std::nullopt;
    const std::size_t s1 = ++i;
    while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i]))) vol = vol * 10 + uint64_t(digits[i++] - '0');
    if (i == s1 || i != digits.size() || off > 0xFFFFFFFF || vol > 0xFFFF) return std::nullopt;
    auto it = by_place_.find({uint16_t(vol), uint32_t(off)});
    if (it == by_place_.end()) return std::nullopt;
    return cp437_to_utf8(it->second);
  }

  static std::string link_name(std::string name) {
    if (name.empty() || name.front() == '*' || name.front() == '(' || name == "exit()" || name == "previous()" ||
        name.rfind("raw(", 0) == 0)
      return "**" + name;
    return name;
  }

  std::optional<std::string> entry_syntax(Kind kind, const std::string& line) const {
    if (kind == Kind::Index && line.size() > 4 && (line[0] == '\x1E' || line[0] == ' ') && line.substr(1, 3) == "   ") {
      std::size_t b = 0;
      while (4 + b < line.size() && line[4 + b] == ' ') ++b;
      const std::string content = line.substr(4 + b);
      if (b % 5 || content.empty()) return std::nullopt;
      const std::string indent(2 * (b / 5), ' ');
      const auto sep = content.find('\x1F');
      if (line[0] == ' ') {
        if (sep != std::string::npos) return std::nullopt;
        return indent + "- " + cp437_to_utf8(content);
      }
      if (sep == std::string::npos) return std::nullopt;
      auto name = target_name(std::string_view(content).substr(sep + 1));
      if (!name) return std::nullopt;
      return indent + "- " + cp437_to_utf8(content.substr(0, sep)) + " -> " + link_name(*name);
    }
    if (kind == Kind::List && !line.empty() && static_cast<unsigned char>(line[0]) > 0x20 && line[0] != '[') {
      const auto sep = line.find('\x1F');
      if (sep == std::string::npos) return std::nullopt;
      auto name = target_name(std::string_view(line).substr(sep + 1));
      if (!name) return std::nullopt;
      return "- " + cp437_to_utf8(line.substr(0, sep)) + " -> " + link_name(*name);
    }
    return std::nullopt;
  }

  // Encodes a text in source syntax with the library's own places.
  std::optional<std::string> encode_with_places(const Document& doc, uint16_t* width) const {
    try {
      std::vector<std::pair<uint16_t, uint32_t>> places;
      PreparedDocument p = prepare_document(doc, [&](const Target& t, const std::string& at) -> TargetRef {
        if (t.type != Target::Type::Document) return {};
        const NameRef ref = split_name(t.name);
        auto it = by_name_.find(fold(ref.name));
        if (it == by_name_.end()) throw BuildError(at + "unknown");
        places.push_back(it->second);
        return {int(places.size()) - 1, 0, 0};
      });
      return encode_text(p, [&](int i) { return Placement{places[std::size_t(i)].first, places[std::size_t(i)].second, {}}; },
                         width);
    } catch (const BuildError&) {
      return std::nullopt;
    }
  }

  void set_text(Document& doc, const std::string& text, const RawDoc& r, Warnings& warnings) const {
    Document probe = doc;
    probe.links.clear();
    probe.parent.reset();
    if (auto s = structured(doc, text)) {
      probe.text = *s;
      uint16_t width = 0;
      if (auto again = encode_with_places(probe, &width); again && *again == text) {
        doc.text = *s;
        if (doc.width == width) doc.width.reset();
        return;
      }
    }
    const bool has_targets = doc.kind == Kind::Index || doc.kind == Kind::List;
    if (has_targets)
      warnings.push_back(where(r) + " (" + doc.name +
                         "): text kept as it stands; its entries' targets are not renumbered on rebuild");
    doc.raw_text = text;
  }

  void load_plain_files() {
    std::set<std::string> done;
    while (!wanted_files_.empty()) {
      const std::string name = *wanted_files_.begin();
      wanted_files_.erase(wanted_files_.begin());
      if (!done.insert(lower(name)).second) continue;
      auto path = find_file(dir_, name);
      if (!path) {
        warn(name + ": plain file named by the library not found");
        continue;
      }
      const auto bytes = without_trailer(read_file(*path));
      lib_->plain_files.push_back(decode_plain(name, std::string(bytes.begin(), bytes.end())));
    }
  }

  PlainFile decode_plain(const std::string& name, const std::string& bytes) {
    PlainFile pf;
    pf.name = name;
    pf.contents = !bytes.empty() && bytes[0] == '|';
    auto attempt = [&]() -> std::optional<PlainFile> {
      PlainFile f = pf;
      std::string text = bytes;
      if (text.empty() || text.substr(text.size() - 2) != "\r\n") return std::nullopt;
      std::vector<std::string> lines;
      for (std::size_t p = 0; p < text.size();) {
        const std::size_t end = text.find("\r\n", p);
        lines.push_back(text.substr(p, end - p));
        p = end + 2;
      }
      f.end_line = !lines.empty() && lines.back() == ".Q";
      if (f.end_line) lines.pop_back();
      std::size_t first = 0;
      if (f.contents) {
        f.title = cp437_to_utf8(lines[0].substr(1));
        // A header value loses blanks at its ends; such a title stays raw.
        if (f.title.find_first_of(" \t", f.title.empty() ? 0 : f.title.size() - 1) != std::string::npos ||
            f.title.find_first_of(" \t") == 0)
          return std::nullopt;
        first = 1;
      }
      for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        const auto bar = l.find("|  ");
        if (f.contents && bar != std::string::npos) {
          const std::string file = l.substr(bar + 3);
          wanted_files_.insert(file);
          f.text += "- " + cp437_to_utf8(l.substr(0, bar)) + " -> " + cp437_to_utf8(file) + "\n";
        } else {
          f.text += cp437_to_utf8(l) + "\n";
        }
      }
      try {
        const auto again = encode_plain_file(f);
        if (std::string(again.begin(), again.end()) == bytes) return f;
      } catch (const BuildError&) {
      }
      return std::nullopt;
    };
    if (auto f = attempt()) return *f;
    if (pf.contents) {
      // Follow the names of a contents list kept as it stands, too.
      for (std::size_t p = bytes.find('\n'); p != std::string::npos && p + 1 < bytes.size(); p = bytes.find('\n', p + 1)) {
        const std::string line = bytes.substr(p + 1, bytes.find('\n', p + 1) - p - 1);
        if (auto bar = line.find('|'); bar != std::string::npos) {
          std::size_t s = line.find_first_not_of(' ', bar + 1);
          if (s == std::string::npos) continue;
          const std::string file = line.substr(s, line.find_first_of(" \r\n", s) - s);
          if (!file.empty()) wanted_files_.insert(file);
        }
      }
    }
    pf.raw_text = bytes;
    return pf;
  }
};

}  // namespace

ReadLibrary read_library(const fs::path& config) { return Extractor(config).run(); }

ExtractReport extract_library(const fs::path& config, const fs::path& out, const ExtractOptions& options) {
  std::error_code ec;
  if (!options.force && fs::exists(out, ec) && !fs::is_empty(out, ec))
    throw BuildError(out.string() + ": folder is not empty (use --force to write into it)");
  ReadLibrary lib = read_library(config);
  if (fs::symlink_status(out, ec).type() == fs::file_type::not_found) {
    // A new folder, made whole or not at all: one rename for the folder
    // rather than one for each of its files.
    StagedFolder folder(out);
    folder.write_all(source_files(lib.library, lib.base_name));
    folder.commit();
  } else {
    // Into a folder that is there already, each file is replaced whole,
    // and the files of the folder that the library does not name stay.
    write_sources(lib.library, lib.base_name, out);
  }
  ExtractReport report;
  report.warnings = std::move(lib.warnings);
  for (const Domain& d : lib.library.domains)
    for (const Volume& v : d.volumes) report.documents += v.documents.size();
  report.documents += lib.library.user_documents.size();
  return report;
}

}  // namespace hdx
