// Resolves the names of a library, lays its documents out and encodes every
// output file. Index and list entries hold their targets as decimal text, so
// a document's size depends on the offsets of the documents it names; the
// layout is repeated until no offset changes (sizes only grow with offsets,
// so this ends).
#include <map>
#include <optional>
#include <set>

#include "config_writer.h"
#include "document_encoder.h"
#include "hdx/library.h"
#include "hdx/trailer.h"
#include "names.h"
#include "output_files.h"
#include "packed_writer.h"
#include "volume_writer.h"

namespace hdx {
namespace {

constexpr std::size_t kMaxBaseName = 59;
constexpr std::size_t kMaxEntryName = 61;
constexpr std::size_t kMaxVolumeName = 39;

std::string user_twin(const std::string& file) {
  const auto dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot + 1) + "usr";
}

void check_file_name(const std::string& name, const std::string& where, std::size_t limit) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos)
    throw BuildError(where + "not a plain file name: \"" + name + "\"");
  if (name.size() > limit)
    throw BuildError(where + "file name longer than " + std::to_string(limit) + " characters: " + name);
}

struct VolumeSlot {
  const Volume* volume;
  bool user_pointer = false;      // configured only to reach the user file
  std::vector<int> docs{};        // indices into Builder::prepared
  std::map<std::string, int> by_name{};  // folded code page 437 name -> doc
};

using Sink = std::function<void(std::span<const uint8_t>)>;

// A made file as the pieces it is written from: a packed volume's chunk
// records are written as they stand, never copied into one buffer.
struct MadeFile {
  std::vector<uint8_t> bytes;  // a file other than a packed volume
  PackedContainer packed;      // a packed volume
  std::optional<std::array<uint8_t, kTrailerSize>> trailer;

  std::vector<std::span<const uint8_t>> pieces() const {
    std::vector<std::span<const uint8_t>> out = packed.pieces();
    if (packed.table.empty()) out = {bytes};
    if (trailer) out.emplace_back(*trailer);
    return out;
  }
};

// An output file, made when it is written: `make(logical)` gives the file
// (without the trailer) and, for a volume, its logical bytes to `logical`
// as they are made, a document at a time.
struct Output {
  std::string name;
  std::function<MadeFile(const Sink& logical)> make;
};

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

class Builder {
 public:
  Builder(const Library& lib, const WriteOptions& opt) : lib_(lib), opt_(opt) {}

  // Resolves and checks the names and lays the documents out; then the
  // files can be made.
  void prepare() {
    check_names();
    collect_volumes();
    prepare_all();
    check_bindings();
    lay_out();
  }

 private:
  const Library& lib_;
  const WriteOptions& opt_;
  std::vector<VolumeSlot> volumes_;  // in configuration order
  std::vector<PreparedDocument> prepared_;  // the text only of documents with entries
  std::vector<std::size_t> fixed_size_;     // per document: its size, 0 where it depends on the layout
  std::vector<int> volume_of_;       // per document: index into volumes_, -1 for user copies
  std::vector<Placement> places_;
  std::vector<int> user_docs_;

  std::string lib_where() const { return place_of(lib_.origin, 0, "library"); }

  void check_names() {
    const std::string w = lib_where();
    check_file_name(opt_.base_name, w + "base name: ", kMaxBaseName);
    if (to_cp437(lib_.entry, w).size() > kMaxEntryName)
      throw BuildError(w + "entry name longer than 61 characters");
    if (lib_.entry.empty()) throw BuildError(w + "the library needs an entry document");
    check_file_name(lib_.user_file, w + "user file: ", kMaxVolumeName);
  }

  void collect_volumes() {
    std::map<std::string, std::string> files;  // output names, for collisions
    std::map<uint16_t, std::string> numbers;
    files[opt_.base_name + ".cfg"] = "the configuration";
    for (const Domain& d : lib_.domains) {
      for (const Volume& v : d.volumes) {
        const std::string w = place_of(v.origin, 0, "volume " + std::to_string(v.number));
        check_file_name(v.file, w, kMaxVolumeName);
        if (user_twin(v.file).size() > kMaxVolumeName)
          throw BuildError(w + "the user twin of " + v.file + " is longer than 39 characters");
        if (auto [it, fresh] = numbers.emplace(v.number, v.file); !fresh)
          throw BuildError(w + "volume number " + std::to_string(v.number) + " is used twice (" + it->second +
                           " and " + v.file + ")");
        VolumeSlot slot{&v};
        slot.user_pointer = v.documents.empty() && user_twin(v.file) == lib_.user_file;
        if (!slot.user_pointer) {
          if (auto [it, fresh] = files.emplace(v.file, "volume"); !fresh)
            throw BuildError(w + "two output files named " + v.file);
        }
        volumes_.push_back(std::move(slot));
      }
    }
    if (!lib_.user_documents.empty() && !files.emplace(lib_.user_file, "user file").second)
      throw BuildError(lib_where() + "two output files named " + lib_.user_file);
    for (const PlainFile& f : lib_.plain_files) {
      const std::string w = place_of(f.origin, 0, "file '" + f.name + "'");
      check_file_name(f.name, w, 62);
      if (!files.emplace(f.name, "plain file").second) throw BuildError(w + "two output files named " + f.name);
    }
    // The reader opens a volume's user twin in its place when that file exists.
    for (const VolumeSlot& v : volumes_) {
      const std::string twin = user_twin(v.volume->file);
      if (!v.user_pointer && twin != v.volume->file && files.count(twin))
        throw BuildError(place_of(v.volume->origin, 0, "volume " + std::to_string(v.volume->number)) + "the " +
                         files[twin] + " " + twin + " would be read in place of volume " + v.volume->file +
                         " (it is its user twin)");
    }
  }

  // A name as a link, parent or entry gives it, looked up the way the
  // reader's find_name looks: the volume defined last first.
  std::optional<int> find(const std::string& text, const std::string& where) const {
    const NameRef ref = split_name(to_cp437(text, where));
    if (ref.bad) throw BuildError(where + "\"(\" without \")\" in the name " + text);
    const std::string key = folded(ref.name);
    for (auto v = volumes_.rbegin(); v != volumes_.rend(); ++v) {
      if (v->user_pointer || !volume_passes(v->volume->file, ref.qualifier)) continue;
      if (auto it = v->by_name.find(key); it != v->by_name.end()) return it->second;
    }
    return std::nullopt;
  }

  TargetRef resolve(const Target& t, const std::string& where) const {
    if (t.type == Target::Type::Raw) return {-1, t.volume, t.offset};
    if (t.type == Target::Type::Exit) return {-1, 0xFFFF, 0xFFFFFFFFu};
    if (t.type == Target::Type::Previous) return {-1, 0xFFFF, 0xFFFFFFFEu};
    if (auto d = find(t.name, where)) return {*d, 0, 0};
    throw BuildError(where + "unknown document \"" + t.name + "\"");
  }

  void prepare_all() {
    // Names first, so that links may name documents that come later.
    std::vector<std::pair<const Document*, int>> docs;
    for (std::size_t vi = 0; vi < volumes_.size(); ++vi)
      for (const Document& d : volumes_[vi].volume->documents) docs.emplace_back(&d, int(vi));
    for (const Document& d : lib_.user_documents) docs.emplace_back(&d, -1);
    std::map<std::string, const Document*> seen_user;
    std::map<std::string, const Document*> all_names;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const auto [d, vi] = docs[i];
      const std::string w = place_of(d->origin, 0, "document '" + d->name + "'");
      const std::string key = folded(to_cp437(d->name, w));
      if (vi < 0) {
        // Several user copies of a name are fine while all but one are deleted.
        if (!d->deleted) {
          if (auto [it, fresh] = seen_user.emplace(key, d); !fresh)
            throw BuildError(w + "a second user copy of \"" + d->name + "\" (the first: " +
                             place_of(it->second->origin, 0, "document '" + it->second->name + "'") +
                             "); mark one deleted");
        }
        continue;
      }
      if (!key.empty() && (key.front() == '*' || key.front() == '('))
        throw BuildError(w + "a document name may not begin with \"*\" or \"(\": " + d->name);
      if (auto [it, fresh] = all_names.emplace(key, d); !fresh) {
        const Document* other = it->second;
        throw BuildError(w + "duplicate document name \"" + d->name + "\" (also " +
                         place_of(other->origin, 0, "document '" + other->name + "'") + ")");
      }
      volumes_[std::size_t(vi)].by_name.emplace(key, int(i));
    }
    for (std::size_t i = 0; i < docs.size(); ++i) {
      prepared_.push_back(prepare(*docs[i].first));
      // A document without index or list entries has the same size wherever
      // the documents it names lie: its size is taken now and its text let
      // go, to be prepared again when it is written. Only the documents with
      // entries are held for the layout.
      PreparedDocument& p = prepared_.back();
      fixed_size_.push_back(0);
      if (p.entries.empty()) {
        fixed_size_.back() = encoded_size(p, [](int) { return Placement{}; });
        std::vector<PreparedLine>().swap(p.lines);  // freed, not only emptied
        p.whole_text.reset();
        p.whole_text_is_source = false;
      }
      volume_of_.push_back(docs[i].second);
      if (docs[i].second >= 0)
        volumes_[std::size_t(docs[i].second)].docs.push_back(int(i));
      else
        user_docs_.push_back(int(i));
    }
  }

  void check_binding(const KeyBinding& k) const {
    const std::string w = place_of(k.origin, 0, "key " + key_name(k.key));
    if (!k.doc.empty() && k.doc.front() == '@') {
      check_file_name(k.doc.substr(1), w, 62);
      return;
    }
    if (!find(k.doc, w)) throw BuildError(w + "key " + key_name(k.key) + " leads to an unknown document \"" + k.doc + "\"");
  }

  void check_bindings() const {
    const std::string w = lib_where();
    if (!find("**" + lib_.entry, w)) throw BuildError(w + "the entry document \"" + lib_.entry + "\" is in no volume");
    for (const KeyBinding& k : lib_.keys) check_binding(k);
    for (const Domain& d : lib_.domains)
      for (const KeyBinding& k : d.keys) check_binding(k);
  }

  PreparedDocument prepare(const Document& doc) const {
    return prepare_document(doc, [this](const Target& t, const std::string& w) { return resolve(t, w); });
  }

  std::vector<uint8_t> encoded(const PreparedDocument& p, bool check) const {
    return encode_document(p, [this](int t) { return places_[std::size_t(t)]; }, check);
  }

  // The sizes with the current places: only documents with entries are
  // encoded again, and no more than one at a time is held.
  std::vector<std::size_t> encoded_sizes() const {
    std::vector<std::size_t> sizes = fixed_size_;
    for (std::size_t d = 0; d < prepared_.size(); ++d)
      if (fixed_size_[d] == 0) sizes[d] = encoded(prepared_[d], false).size();
    return sizes;
  }

  void place_from(const std::vector<std::size_t>& sizes) {
    auto assign = [&](const std::vector<int>& docs, uint16_t number, const std::string& file) {
      std::vector<std::size_t> own;
      for (int d : docs) own.push_back(sizes[std::size_t(d)]);
      const auto offsets = layout_offsets(own);
      for (std::size_t k = 0; k < docs.size(); ++k) places_[std::size_t(docs[k])] = {number, offsets[k], file};
    };
    for (const VolumeSlot& v : volumes_) assign(v.docs, v.volume->number, v.volume->file);
    assign(user_docs_, 0, lib_.user_file);
  }

  void lay_out() {
    places_.assign(prepared_.size(), Placement{});
    for (int round = 0;; ++round) {
      const std::vector<Placement> before = places_;
      place_from(encoded_sizes());
      bool same = true;
      for (std::size_t i = 0; i < places_.size() && same; ++i) same = places_[i].offset == before[i].offset;
      if (same && round > 0) return;
      if (round > 64) throw BuildError("internal: layout does not settle");
    }
  }

  // A volume's logical bytes, a document at a time, to `out`: its head, then
  // each document encoded, checked and linked into its hash chain.
  void make_volume(const std::vector<int>& docs, const std::array<uint8_t, 12>& preamble, const Sink& out) const {
    std::vector<std::string> names;
    std::vector<uint32_t> offsets;
    for (int d : docs) {
      names.push_back(prepared_[std::size_t(d)].name);
      offsets.push_back(places_[std::size_t(d)].offset);
    }
    std::vector<uint32_t> next;
    out(volume_head(preamble, names, offsets, next));
    for (std::size_t k = 0; k < docs.size(); ++k) {
      const auto d = std::size_t(docs[k]);
      std::vector<uint8_t> bytes =
          fixed_size_[d] == 0 ? encoded(prepared_[d], true) : encoded(prepare(*prepared_[d].source), true);
      if (fixed_size_[d] != 0 && bytes.size() != fixed_size_[d])
        throw BuildError(prepared_[d].where + ": internal: the document's size changed after the layout");
      set_chain_field(bytes, next[k]);
      out(bytes);
    }
  }

  MadeFile make_plain_volume(const std::vector<int>& docs, const std::array<uint8_t, 12>& preamble,
                             const Sink& logical) const {
    MadeFile file;
    make_volume(docs, preamble, [&](std::span<const uint8_t> b) {
      logical(b);
      file.bytes.insert(file.bytes.end(), b.begin(), b.end());
    });
    return file;
  }

 public:
  // The output files in writing order, the configuration first; each made
  // when it is written. A packed volume's logical bytes go to the packer as
  // they are made and are never held whole.
  std::vector<Output> outputs() const {
    std::vector<Output> out;
    out.push_back({opt_.base_name + ".cfg", [this](const Sink&) {
                     const std::string cfg = config_text(lib_);
                     return MadeFile{{cfg.begin(), cfg.end()}, {}, {}};
                   }});
    for (const VolumeSlot& v : volumes_) {
      if (v.user_pointer) continue;
      const Volume& vol = *v.volume;
      out.push_back({vol.file, [this, &v, &vol](const Sink& logical) {
                       if (!vol.packed()) return make_plain_volume(v.docs, vol.preamble, logical);
                       PackedVolumeWriter packer(vol.file);
                       make_volume(v.docs, vol.preamble, [&](std::span<const uint8_t> b) {
                         logical(b);
                         packer.append(b);
                       });
                       return MadeFile{{}, packer.finish_pieces(), {}};
                     }});
    }
    if (!user_docs_.empty())
      out.push_back({lib_.user_file, [this](const Sink& logical) { return make_plain_volume(user_docs_, {}, logical); }});
    for (const PlainFile& f : lib_.plain_files)
      out.push_back({f.name, [&f](const Sink&) { return MadeFile{encode_plain_file(f), {}, {}}; }});
    return out;
  }

  // Where each document went, and one entry per output file.
  BuiltLibrary placements(const std::vector<Output>& files) const {
    BuiltLibrary out;
    for (const Output& f : files) out.files.push_back({f.name});
    for (const VolumeSlot& v : volumes_)
      for (int d : v.docs) out.places[prepared_[std::size_t(d)].source->name] = places_[std::size_t(d)];
    for (int d : user_docs_) out.user_places.push_back(places_[std::size_t(d)]);
    return out;
  }

  // Makes the file, with the trailer when there is one; `kept` gets its
  // bytes and, for volumes, the logical ones, when the options ask to keep
  // them.
  MadeFile make(const Output& f, OutputFile& kept) const {
    MadeFile made = f.make([&](std::span<const uint8_t> piece) {
      if (opt_.keep_bytes) kept.logical.insert(kept.logical.end(), piece.begin(), piece.end());
    });
    if (opt_.trailer) {
      uint16_t crc = 0;
      for (const auto& piece : made.pieces()) crc = crc16(piece, crc);
      made.trailer = trailer_for_crc(crc);
    }
    if (opt_.keep_bytes)
      for (const auto& piece : made.pieces()) kept.bytes.insert(kept.bytes.end(), piece.begin(), piece.end());
    return made;
  }
};

}  // namespace

const OutputFile& BuiltLibrary::file(std::string_view name) const {
  for (const auto& f : files)
    if (f.name == name) return f;
  throw std::out_of_range("no output file " + std::string(name));
}

const Placement& BuiltLibrary::place(std::string_view doc_name) const {
  auto it = places.find(std::string(doc_name));
  if (it == places.end()) throw std::out_of_range("no document " + std::string(doc_name));
  return it->second;
}

BuiltLibrary build_library(const Library& lib, const WriteOptions& options) {
  Builder builder(lib, options);
  builder.prepare();
  const std::vector<Output> files = builder.outputs();
  BuiltLibrary built = builder.placements(files);
  for (std::size_t k = 0; k < files.size(); ++k) builder.make(files[k], built.files[k]);
  return built;
}

BuiltLibrary write_library(const Library& lib, const std::filesystem::path& dir, const WriteOptions& options) {
  Builder builder(lib, options);
  builder.prepare();
  const std::vector<Output> files = builder.outputs();
  BuiltLibrary built = builder.placements(files);
  std::vector<std::string> names;
  for (const Output& f : files) names.push_back(f.name);
  write_files_atomically(dir, names,
                         [&](std::size_t k, const Stage& stage) {
                           const MadeFile made = builder.make(files[k], built.files[k]);
                           stage.pieces(made.pieces());
                         });
  return built;
}

}  // namespace hdx
