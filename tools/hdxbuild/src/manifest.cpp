// The manifest library.toml and the document folders it names.
//
//   entry = "Main"                  the document shown first
//   base_name = "lumo"              optional: the configuration is lumo.cfg
//   [keys]                          library-wide key bindings
//   F1 = "**Help"
//   [[domain]]
//   name = "manuals"
//   entry = "Contents"
//   keys = { F2 = "Index" }
//   [[domain.volume]]
//   number = 1
//   file = "man1.ddb_packed"        packed when the name has ".ddb_packed"
//   packed = true                   optional, checked against the name
//   sources = "man1"                folder of the volume's *.hdx documents
//   [user]                          user copies for the user-document file
//   file = "norvale.usr"
//   sources = "user"
//   [files]                         plain files and contents lists
//   sources = "files"
#include <toml++/toml.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "document_source.h"
#include "hdx/sources.h"
#include "output_files.h"
#include "source_check.h"
#include "source_diagnostics.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

// A source file's text; read_file refuses what is not a regular file
// without opening it, and names the file in every error.
std::string text_of(const fs::path& file) {
  const std::vector<uint8_t> bytes = read_file(file);
  return std::string(bytes.begin(), bytes.end());
}

class Manifest {
 public:
  Manifest(fs::path folder) : folder_(std::move(folder)), file_((folder_ / kManifestName).string()) {}

  Sources read() {
    toml::table root;
    const std::string manifest_text = text_of(file_);
    try {
      root = toml::parse(manifest_text, file_);
    } catch (const toml::parse_error& e) {
      throw BuildError(file_ + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
    }
    Sources out;
    Library& lib = out.library;
    lib.origin = {file_, 1};
    only(root, {"entry", "base_name", "keys", "domain", "user", "files"}, "the manifest");
    lib.entry = need_string(root, "entry", 1);
    if (auto b = root["base_name"]) out.base_name = string_of(*b.node(), "base_name");
    if (auto k = root["keys"]) lib.keys = keys(*k.node());
    if (auto d = root["domain"]) {
      const toml::array* arr = d.as_array();
      if (!arr) fail(*d.node(), "write each domain as [[domain]]");
      for (const toml::node& n : *arr) lib.domains.push_back(domain(n));
    }
    if (auto u = root["user"]) {
      const toml::table* t = table_of(*u.node(), "[user]");
      only(*t, {"file", "sources"}, "[user]");
      if (auto f = (*t)["file"]) lib.user_file = string_of(*f.node(), "file");
      if (auto s = (*t)["sources"])
        each_source(*s.node(), [&](std::string_view text, const std::string& path) {
          lib.user_documents.push_back(parse_document_file(text, path, diag_));
        });
    }
    if (auto f = root["files"]) {
      const toml::table* t = table_of(*f.node(), "[files]");
      only(*t, {"sources"}, "[files]");
      if (auto s = (*t)["sources"])
        each_source(*s.node(), [&](std::string_view text, const std::string& path) {
          lib.plain_files.push_back(parse_plain_file(text, path, diag_));
        });
    }
    check_library(lib, diag_);
    diag_.throw_if_failed();
    out.notes = diag_.take_notes();
    return out;
  }

 private:
  fs::path folder_;
  std::string file_;
  SourceDiagnostics diag_;

  // A source file that cannot be read or parsed at all is noted and left
  // out, so that the others are still checked.
  template <typename Body>
  void note_faults(Body&& body) {
    try {
      body();
    } catch (const BuildError& e) {
      diag_.error(e.what());
    }
  }

  int line_of(const toml::node& n) const { return int(n.source().begin.line); }
  [[noreturn]] void fail(const toml::node& n, const std::string& message) const { fail(line_of(n), message); }
  [[noreturn]] void fail(int line, const std::string& message) const {
    throw BuildError(file_ + ":" + std::to_string(line) + ": " + message);
  }

  const toml::table* table_of(const toml::node& n, const std::string& what) const {
    const toml::table* t = n.as_table();
    if (!t) fail(n, what + " must be a table");
    return t;
  }

  void only(const toml::table& t, std::initializer_list<std::string_view> allowed, const std::string& what) const {
    for (const auto& [k, v] : t)
      if (std::find(allowed.begin(), allowed.end(), k.str()) == allowed.end())
        fail(int(k.source().begin.line), "unknown key \"" + std::string(k.str()) + "\" in " + what);
  }

  std::string string_of(const toml::node& n, const std::string& key) const {
    if (auto s = n.value<std::string>()) return *s;
    fail(n, "\"" + key + "\" must be a string");
  }

  std::string need_string(const toml::table& t, const std::string& key, int line) const {
    const toml::node* n = t.get(key);
    if (!n) fail(line, "\"" + key + "\" is missing");
    return string_of(*n, key);
  }

  // Key bindings in the order they stand in the file.
  std::vector<KeyBinding> keys(const toml::node& n) const {
    const toml::table* t = table_of(n, "keys");
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (const auto& [k, v] : *t) entries.emplace_back(&k, &v);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.first->source().begin.line < b.first->source().begin.line;
    });
    std::vector<KeyBinding> out;
    std::set<uint16_t> seen;
    for (const auto& [k, v] : entries) {
      const int line = int(k->source().begin.line);
      std::string name(k->str());
      if (name.size() > 2 && name.front() == '<' && name.back() == '>') name = name.substr(1, name.size() - 2);
      uint16_t code = 0;
      try {
        code = key_code(name);
      } catch (const BuildError& e) {
        fail(line, e.what());
      }
      if (!seen.insert(code).second) fail(line, "key " + key_name(code) + " is bound twice");
      out.push_back({code, string_of(*v, std::string(k->str())), {file_, line}});
    }
    return out;
  }

  Domain domain(const toml::node& n) {
    const toml::table* t = table_of(n, "[[domain]]");
    only(*t, {"name", "entry", "keys", "volume"}, "[[domain]]");
    Domain d;
    d.origin = {file_, line_of(n)};
    d.name = need_string(*t, "name", line_of(n));
    if (auto e = (*t)["entry"]) d.entry = string_of(*e.node(), "entry");
    if (auto k = (*t)["keys"]) d.keys = keys(*k.node());
    if (auto v = (*t)["volume"]) {
      const toml::array* arr = v.as_array();
      if (!arr) fail(*v.node(), "write each volume as [[domain.volume]]");
      for (const toml::node& vn : *arr) d.volumes.push_back(volume(vn));
    }
    return d;
  }

  Volume volume(const toml::node& n) {
    const toml::table* t = table_of(n, "[[domain.volume]]");
    only(*t, {"number", "file", "packed", "sources", "preamble"}, "[[domain.volume]]");
    Volume v;
    v.origin = {file_, line_of(n)};
    const toml::node* num = t->get("number");
    if (!num) fail(n, "a volume needs a \"number\"");
    const auto value = num->value<int64_t>();
    if (!value || *value < 0 || *value > 0xFFFF) fail(*num, "a volume number is 0 to 65535");
    v.number = uint16_t(*value);
    v.file = need_string(*t, "file", line_of(n));
    if (const toml::node* p = t->get("packed")) {
      const auto packed = p->value<bool>();
      if (!packed) fail(*p, "\"packed\" is true or false");
      if (*packed != v.packed())
        fail(*p, *packed ? "a packed volume's file name must contain \".ddb_packed\""
                         : "a file name with \".ddb_packed\" is always packed");
    }
    if (const toml::node* p = t->get("preamble")) {
      std::istringstream in(string_of(*p, "preamble"));
      std::vector<unsigned> bytes;
      for (std::string tok; in >> tok;) bytes.push_back(unsigned(std::stoul(tok, nullptr, 16)));
      if (bytes.size() != 12 || std::any_of(bytes.begin(), bytes.end(), [](unsigned b) { return b > 255; }))
        fail(*p, "\"preamble\" is 12 bytes in hexadecimal");
      std::copy(bytes.begin(), bytes.end(), v.preamble.begin());
    }
    if (auto s = (*t)["sources"])
      each_source(*s.node(), [&](std::string_view text, const std::string& path) {
        v.documents.push_back(parse_document_file(text, path, diag_));
      });
    return v;
  }

  // The *.hdx files of a folder, in the order of their names, each read and
  // given to `parse` before the next is read, so that only one file's raw
  // bytes are held beside the parsed model. One that is not a regular file,
  // cannot be read or cannot be parsed is noted.
  template <typename Parse>
  void each_source(const toml::node& n, Parse&& parse) {
    const std::string rel = string_of(n, "sources");
    const fs::path dir = folder_ / rel;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) fail(n, "no folder " + dir.string());
    std::vector<fs::path> files;
    fs::directory_iterator it(dir, ec);
    if (ec) fail(n, dir.string() + ": cannot list the folder: " + ec.message());
    for (const auto& e : it)
      if (e.path().extension() == ".hdx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
      note_faults([&] {
        const std::vector<uint8_t> bytes = read_file(f);
        parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), f.string());
      });
  }
};

}  // namespace

Sources read_sources(const fs::path& folder) { return Manifest(folder).read(); }

}  // namespace hdx
