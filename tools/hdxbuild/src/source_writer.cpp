// Writes a model as a source folder:
//
//   library.toml
//   volume-N/0001-name.hdx ...   the documents of volume N, in volume order
//   user/0001-name.hdx ...       user copies
//   files/name.hdx ...           plain files and contents lists
#include <cstdio>
#include <exception>
#include <functional>

#include "document_source.h"
#include "hdx/cp437.h"
#include "hdx/extract.h"
#include "hdx/sources.h"
#include "output_files.h"
#include "parallel_for.h"

namespace hdx {
namespace {

std::string toml_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string hex(const uint8_t* b, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", unsigned(b[i]));
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// An inline table keeps a domain's bindings on one line of that domain, ahead of its
// [[domain.volume]] tables.
std::string keys_inline(const std::vector<KeyBinding>& keys) {
  std::string out = "{ ";
  for (std::size_t i = 0; i < keys.size(); ++i)
    out += (i ? ", " : "") + key_name(keys[i].key) + " = " + toml_string(keys[i].doc);
  return out + " }";
}

// Lower-case ASCII letters and digits stay, and each run of anything else becomes one hyphen, with
// none at either end: "Disk I/O (2)" gives "disk-i-o-2". Different names may give the same slug,
// so it cannot identify a document by itself.
std::string slug(const std::string& name) {
  std::string s;
  for (unsigned char c : name) {
    if (std::isalnum(c) && c < 0x80)
      s += char(std::tolower(c));
    else if (!s.empty() && s.back() != '-')
      s += '-';
    // The cut may fall just after a hyphen, which is why trailing hyphens are stripped after the
    // loop and not inside it.
    if (s.size() >= 40) break;
  }
  while (!s.empty() && s.back() == '-') s.pop_back();
  return s.empty() ? "doc" : s;
}

// The number keeps names apart within a folder and shows the order: index 0 with "Main Menu" gives
// "0001-main-menu.hdx".
std::string numbered(std::size_t i, const std::string& name) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04zu-", i + 1);
  return buf + slug(name) + ".hdx";
}

// A document whose name would read as another kind of target is written behind "**": a document
// called "exit()" becomes "**exit()", while targets of other types are written by str() as they
// are.
std::string link_value(const Target& t) {
  if (t.type != Target::Type::Document) return t.str();
  const std::string& n = t.name;
  if (n.empty() || n.front() == '*' || n.front() == '(' || n == "exit()" || n == "previous()" || n.rfind("raw(", 0) == 0)
    return "**" + n;
  return n;
}

// Refuses a value that one header line could not carry unchanged. An empty value passes.
void check_value(const std::string& v, const std::string& what) {
  if (!v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '\t' || v.back() == '\t' ||
                     v.find_first_of("\r\n") != std::string::npos))
    throw BuildError(what + " \"" + v + "\" has blanks at its ends or a line end; the source format cannot hold it");
}

// A text that holds tabs keeps them: a source's tabs are otherwise expanded.
std::string tabs_field(const std::string& text) { return text.find('\t') == std::string::npos ? "" : "tabs: keep\n"; }

// Header lines come first, then "---", then the body. Optional fields are written only when they
// differ from their defaults. The kind's number indexes `kinds`, so that array must keep the order
// of the enum.
std::string document_source(const Document& d) {
  static const char* kinds[] = {"text", "menu", "index", "list"};
  std::string out;
  if (header_value_holds(d.name)) {
    out = "name: " + d.name + "\n";
  } else {
    // A name that a header line cannot hold goes out as the hex of its code page 437 bytes.
    const std::string bytes = utf8_to_cp437(d.name).value_or("");
    out = "name bytes: " + hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "\n";
  }
  out += std::string("kind: ") + kinds[int(d.kind)] + "\n";
  if (d.stored_header) {
    // The header is written as it stands; the fields it holds are not repeated.
    out += "header bytes: " + hex(d.stored_header->data(), d.stored_header->size()) + "\n";
    if (d.deleted) out += "deleted: yes\n";  // for the builder's count of user copies
    if (d.unlinked_lines) out += "unlinked lines: yes\n";
    // Raw text is held in code page 437 and converted here, since sources are UTF-8; d.text is
    // appended without conversion.
    if (d.raw_text) return out + "raw: yes\n---\n" + cp437_to_utf8(*d.raw_text);
    return out + tabs_field(d.text) + "---\n" + d.text;
  }
  if (d.parent) out += "parent: " + link_value(*d.parent) + "\n";
  if (d.width) out += "width: " + std::to_string(*d.width) + "\n";
  if (d.deleted) out += "deleted: yes\n";
  if (d.status != std::array<uint8_t, 6>{}) out += "status: " + hex(d.status.data(), 6) + "\n";
  for (const Link& l : d.links) {
    // Checked before the line is built, because a line end inside the name would split the link
    // into two header lines.
    if (l.target.type == Target::Type::Document) check_value(l.target.name, "the link target");
    out += "link " + l.label.str() + ": " + link_value(l.target) + "\n";
  }
  for (const Record& r : d.records) out += "record " + std::string(1, r.type) + ": " + hex(r.bytes.data(), r.bytes.size()) + "\n";
  if (d.unlinked_lines) out += "unlinked lines: yes\n";
  if (d.raw_text) return out + "raw: yes\n---\n" + cp437_to_utf8(*d.raw_text);
  return out + tabs_field(d.text) + "---\n" + d.text;
}

// The title belongs to a contents list that is not raw; a raw one carries its whole text in the
// body instead.
std::string plain_source(const PlainFile& f) {
  std::string out = "file: " + f.name + "\nkind: " + (f.contents ? "contents" : "plain") + "\n";
  if (f.contents && !f.raw_text) {
    check_value(f.title, "the title");
    out += "title: " + f.title + "\n";
  }
  if (!f.end_line) out += "endline: no\n";
  if (f.raw_text) return out + "raw: yes\n---\n" + cp437_to_utf8(*f.raw_text);
  return out + tabs_field(f.text) + "---\n" + f.text;
}

}  // namespace

// Builds the manifest in order while queueing one task per source file, then runs the tasks. They
// hold references into `lib`, so all of them must finish before this returns.
std::vector<std::pair<std::string, std::string>> source_files(const Library& lib, const std::string& base_name) {
  std::vector<std::pair<std::string, std::string>> files;
  // Each file's text is made on all cores once every name is known; the
  // first one that fails, in the files' order, is what is reported.
  std::vector<std::function<std::string()>> make;
  // Both vectors grow together, so index k means the same file in each; the text stays empty until
  // its task has run.
  auto add = [&](std::string name, std::function<std::string()> text) {
    files.emplace_back(std::move(name), std::string());
    make.push_back(std::move(text));
  };
  std::string m = "# The library's manifest (see docs/hdxbuild-sources.md).\n";
  // These two keys must precede every table header, since TOML gives a key to the table opened
  // last.
  m += "entry = " + toml_string(lib.entry) + "\n";
  m += "base_name = " + toml_string(base_name) + "\n";
  if (!lib.keys.empty()) {
    m += "\n[keys]\n";
    for (const KeyBinding& k : lib.keys) m += key_name(k.key) + " = " + toml_string(k.doc) + "\n";
  }
  for (const Domain& d : lib.domains) {
    m += "\n[[domain]]\nname = " + toml_string(d.name) + "\nentry = " + toml_string(d.entry) + "\n";
    if (!d.keys.empty()) m += "keys = " + keys_inline(d.keys) + "\n";
    for (const Volume& v : d.volumes) {
      m += "\n  [[domain.volume]]\n  number = " + std::to_string(v.number) + "\n  file = " + toml_string(v.file) + "\n";
      if (v.preamble != std::array<uint8_t, 12>{}) m += "  preamble = \"" + hex(v.preamble.data(), 12) + "\"\n";
      // A volume without documents gets neither a `sources` key nor a folder.
      if (v.documents.empty()) continue;
      const std::string folder = "volume-" + std::to_string(v.number);
      m += "  sources = " + toml_string(folder) + "\n";
      // The capture binds the document itself, not `i`, which is gone by the time the task runs.
      for (std::size_t i = 0; i < v.documents.size(); ++i)
        add(folder + "/" + numbered(i, v.documents[i].name), [&doc = v.documents[i]] { return document_source(doc); });
    }
  }
  if (!lib.user_documents.empty()) {
    m += "\n[user]\nfile = " + toml_string(lib.user_file) + "\nsources = \"user\"\n";
    for (std::size_t i = 0; i < lib.user_documents.size(); ++i)
      add("user/" + numbered(i, lib.user_documents[i].name), [&doc = lib.user_documents[i]] { return document_source(doc); });
  }
  if (!lib.plain_files.empty()) {
    m += "\n[files]\nsources = \"files\"\n";
    for (std::size_t i = 0; i < lib.plain_files.size(); ++i)
      add("files/" + numbered(i, lib.plain_files[i].name), [&file = lib.plain_files[i]] { return plain_source(file); });
  }
  // One slot per task lets the threads record failures without a lock, and the scan afterwards
  // goes by index, not by which failed first in time.
  std::vector<std::exception_ptr> errors(make.size());
  parallel_for(make.size(), [&](std::size_t k) {
    try {
      files[k].second = make[k]();
    } catch (...) {
      errors[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  // Added after the tasks, so the manifest has no entry in `make` and comes last in the list.
  files.emplace_back(kManifestName, m);
  return files;
}

void write_sources(const Library& lib, const std::string& base_name, const std::filesystem::path& out) {
  const std::vector<std::pair<std::string, std::string>> files = source_files(lib, base_name);
  std::vector<std::pair<std::string, std::span<const uint8_t>>> spans;
  // Names are copied but contents are only viewed, so `files` must stay alive and unchanged until
  // the write returns. Binding by reference matters: spans into a per-iteration copy would dangle.
  for (const auto& [name, text] : files)
    spans.emplace_back(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  write_files_atomically(out, spans);
}

}  // namespace hdx
