// The in-memory model of a document library and the call that writes it.
//
// A test or the source parser fills a `Library`; `build_library` resolves
// every name to a volume and an offset, checks the limits the reader relies
// on, and turns the model into the bytes of each output file;
// `write_library` does the same and puts the files into a folder (all
// complete or none).
//
//   hdx::Library lib;
//   lib.entry = "Main";
//   lib.keys.push_back({hdx::key_code("F1"), "**Help"});
//   auto& dom = lib.add_domain("manuals", "Contents");
//   auto& vol = dom.add_volume(1, "man1.ddb_packed");  // packed: ".ddb_packed"
//   vol.add_document({.name = "Main", .kind = hdx::Kind::Menu,
//                     .links = {{"A", "**Cats"}, {"<Esc>", hdx::Target::previous()}},
//                     .text = "[Main menu]\n\n  <A> Cats\n"});
//   hdx::write_library(lib, dir, {.base_name = "lumo", .trailer = false});
//
// To damage files, take their bytes without writing anything:
//
//   hdx::BuiltLibrary built = hdx::build_library(lib);
//   std::vector<uint8_t> bytes = built.file("man1.ddb_packed").bytes;   // as on disk
//   const auto& logical = built.file("man1.ddb_packed").logical;        // unpacked
//   hdx::Placement p = built.place("Cats");   // volume 1, offset (file position 530 + offset)
//
// hdx/lz.h has lz_compress/lz_decompress for one chunk, hdx/format.h
// pack_volume and name_hash, hdx/trailer.h the verification trailer.
//
// Links: {"A", "**Cats"} (a label and a document name, optionally with a
// volume qualifier "**(man)Cats"), {"<Esc>", Target::previous()},
// {"Z", Target::exit()}, {"<F1>", "Help"}, {Label::key(0x141), "Index"},
// {Label::bytes(1, 1), Target::raw(7, 12345)}. A plain file is reached by a
// key binding ("@readme.txt") or a contents list, never by a link record.
// Domains, volumes and documents are held in deques, so references returned
// by add_domain, add_volume and add_document stay valid.
//
// Texts (`text`, names, titles) are UTF-8 and become code page 437; a
// character that code page lacks is a `BuildError`. Lines end in "\n" in the
// model and in CR LF in the files.
//
// Body syntax (the same as in source files): every line is written as it
// stands, except entry lines in index and list documents and contents lists:
//
//   - Shown text -> Target        an entry that leads to a document (a file
//                                 name in a contents list)
//   - Shown text                  an outline heading (index documents only)
//
// In an index the indentation before "-" gives the outline level (deeper
// indentation than the line above: one level deeper). An index entry becomes
// 0x1E, three blanks, five blanks per level, the text, 0x1F, offset "," volume;
// a list entry the text, 0x1F, offset "," volume; a contents entry the text,
// "|", two blanks and the file name.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {

// A fault in the model or the sources; what() is "file:line: message" when
// the place is known.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a model item came from, for error messages (empty for tests).
struct Origin {
  std::string file{};
  int line = 0;
};

enum class Kind { Text, Menu, Index, List };

// The two label bytes of a link entry: a text label of one or two characters
// ("A", "12"), or a key label (b0 = high byte of the key code + 1, b1 = low).
struct Label {
  uint8_t b0 = 0;
  uint8_t b1 = 0;

  Label() = default;
  // "A", "12", or a key between angle brackets: "<Esc>", "<F1>", "<Alt-X>",
  // "<0x141>", "<27>". Throws BuildError for anything else.
  Label(const char* text);
  Label(const std::string& text) : Label(text.c_str()) {}
  static Label key(uint16_t code) { return bytes(uint8_t((code >> 8) + 1), uint8_t(code & 0xFF)); }
  static Label bytes(uint8_t first, uint8_t second) {
    Label l;
    l.b0 = first;
    l.b1 = second;
    return l;
  }
  bool is_key() const { return b0 == 1 || b0 == 2; }
  uint16_t key_code() const { return uint16_t(((b0 - 1) & 0xFF) << 8 | b1); }
  std::string str() const;  // the source form: "A", "<F1>", "<0x185>"
  friend bool operator==(const Label&, const Label&) = default;
};

// Where a link leads.
struct Target {
  enum class Type { Document, Exit, Previous, Raw };
  Type type = Type::Document;
  std::string name{};     // Document: "Cats", "**Cats", "**(man)Cats", "**(!man)Cats"
  uint16_t volume = 0;  // Raw: the six target bytes as they stand
  uint32_t offset = 0;

  Target() = default;
  Target(const char* doc_name) : name(doc_name) {}
  Target(std::string doc_name) : name(std::move(doc_name)) {}
  static Target document(std::string doc_name) { return Target(std::move(doc_name)); }
  static Target exit() { return special(Type::Exit); }          // the exit prompt
  static Target previous() { return special(Type::Previous); }  // the previous document
  static Target raw(uint16_t vol, uint32_t off) {
    Target t = special(Type::Raw);
    t.volume = vol;
    t.offset = off;
    return t;
  }
  std::string str() const;  // the source form: "Cats", "exit()", "previous()", "raw(1,530)"

 private:
  static Target special(Type t) {
    Target r;
    r.type = t;
    return r;
  }
};

struct Link {
  Label label{};
  Target target{};
  int line = 0;  // source line, for errors
};

// A header record the reader passes over: its type letter and the bytes after it.
struct Record {
  char type = 'X';
  std::vector<uint8_t> bytes{};
};

// A document of a volume (or a user copy in the user-document file).
struct Document {
  std::string name{};
  Kind kind = Kind::Text;
  std::optional<Target> parent{};         // whose links a document without links takes over
  int parent_line = 0;                    // source line of the parent, for errors
  std::optional<uint16_t> width{};        // `doc_width`; default: the longest line
  std::vector<Link> links{};
  std::string text{};                     // body in the syntax above (UTF-8)
  std::vector<Record> records{};          // extra header records, after the link record
  std::optional<std::string> raw_text{};  // bytes written as the text as they stand
  bool deleted = false;                 // user copies: status letter "d"
  // Index and list lines that the line cursor can select may lead nowhere
  // (the reader shows them; Enter on one is its internal error). Without
  // this such a line is refused as an author's slip.
  bool unlinked_lines = false;
  // The stored header as it stands: the bytes from the status bytes to the
  // start of the text (document, link, other and text records). When set,
  // kind, parent, links, records, status and width are not written (they
  // are in these bytes, targets unchanged); only the text record's length
  // is set. For headers that hold what the fields above cannot say.
  std::optional<std::vector<uint8_t>> stored_header{};
  std::array<uint8_t, 6> status{};      // bytes 4..9 of the stored document (byte 1 = status letter)
  Origin origin{};                        // the header's file and first line
  int body_line = 0;                    // source line of the first text line
};

// A plain text file, or a contents list (a plain file whose first line is "|"
// and a title).
struct PlainFile {
  std::string name{};  // the file name written and named by links ("ch1.txt")
  bool contents = false;
  std::string title{};  // contents lists: the text after "|" on the first line
  std::string text{};   // body (UTF-8); contents lists use "- text -> file" entries
  std::optional<std::string> raw_text{};  // bytes written as they stand
  bool end_line = true;  // end with ".Q" so that a trailer after it is never shown
  Origin origin{};
  int body_line = 0;
};

struct Volume {
  uint16_t number = 0;
  std::string file{};  // configured name; packed when it contains ".ddb_packed"
  std::deque<Document> documents{};  // a deque: references stay valid as documents are added
  std::array<uint8_t, 12> preamble{};  // bytes 0..11 of the volume, not read by the reader
  Origin origin{};

  Document& add_document(Document doc) {
    documents.push_back(std::move(doc));
    return documents.back();
  }
  bool packed() const { return file.find(".ddb_packed") != std::string::npos; }
};

struct KeyBinding {
  uint16_t key = 0;  // key code: a character, or 0x100 + scan code (F1 = 315)
  std::string doc{};   // as the configuration names it: "**Help", "Help", "@readme.txt"
  Origin origin{};
};

struct Domain {
  std::string name{};
  std::string entry{};
  std::vector<KeyBinding> keys{};
  std::deque<Volume> volumes{};
  Origin origin{};

  Volume& add_volume(uint16_t number, std::string file) {
    volumes.push_back(Volume{.number = number, .file = std::move(file)});
    return volumes.back();
  }
};

struct Library {
  std::string entry{};  // entry document name (without "**")
  std::vector<KeyBinding> keys{};
  std::deque<Domain> domains{};
  // User copies, written to `user_file` when there are any. The reader finds
  // them through a configured volume 0 whose user twin is that file (for
  // example "0 norvale.ddb"); such a volume without documents of its own gets
  // no file.
  std::vector<Document> user_documents{};
  std::string user_file = "norvale.usr";
  std::vector<PlainFile> plain_files{};
  Origin origin{};

  Domain& add_domain(std::string name, std::string entry_name) {
    domains.push_back(Domain{.name = std::move(name), .entry = std::move(entry_name)});
    return domains.back();
  }
};

struct WriteOptions {
  std::string base_name = "lumo";  // the configuration is base_name + ".cfg"
  bool trailer = false;            // end every file with the verification trailer
  // Keep every file's bytes in the result. Without, the result names the
  // files with no bytes, and write_library holds one file at a time: each is
  // made when it is written, a packed volume a document and a batch of
  // chunks at a time, so that its logical bytes are never held whole.
  bool keep_bytes = true;
};

// Where a document went.
struct Placement {
  uint16_t volume = 0;
  uint32_t offset = 0;  // in the volume's document area; the file position is 530 + offset
  std::string file{};     // the file that holds it
};

struct OutputFile {
  std::string name{};
  std::vector<uint8_t> bytes{};    // the file as written
  std::vector<uint8_t> logical{};  // volumes: the unpacked contents (equal to bytes for plain ones)
};

struct BuiltLibrary {
  std::vector<OutputFile> files{};            // in writing order, the configuration first
  std::map<std::string, Placement> places{};  // library documents by name
  std::vector<Placement> user_places{};       // the user copies, in model order

  const OutputFile& file(std::string_view name) const;  // throws std::out_of_range
  const Placement& place(std::string_view doc_name) const;
};

// Resolves, checks and encodes the whole library in memory.
BuiltLibrary build_library(const Library& lib, const WriteOptions& options = {});

// build_library, then writes every file into `dir` (created if missing)
// under a temporary name and renames it when all are written, so that a
// failure leaves nothing half-written.
BuiltLibrary write_library(const Library& lib, const std::filesystem::path& dir,
                           const WriteOptions& options = {});

// The key code of a key name ("Esc", "F1", "Shift-F7", "Alt-X", "PgDn",
// "0x13B", "315"); throws BuildError for an unknown name.
uint16_t key_code(std::string_view name);
// The name of a key code ("F1"), or its number ("0x185") when it has none.
std::string key_name(uint16_t code);

}  // namespace hdx
