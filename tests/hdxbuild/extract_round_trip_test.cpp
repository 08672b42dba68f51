// Extracting a library and building the sources again gives the same files,
// byte for byte: for random libraries the writer makes (texts with any
// character of the code page, tabs, outlines, lists, links of every kind,
// records, user copies, plain files), and for libraries patched by hand with
// what the builder never writes itself but the reader opens.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

#include "hdx/cp437.h"
#include "hdx/extract.h"
#include "hdx/library.h"
#include "hdx/sources.h"
#include "source_tree.h"

namespace {

using hdx::Kind;
using hdx::Target;

void write_files(const hdx::BuiltLibrary& built, const std::filesystem::path& dir) {
  for (const auto& f : built.files)
    std::ofstream(dir / f.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `dir`: its path in the folder -> its bytes.
std::map<std::string, std::vector<uint8_t>> tree_of(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), dir).string()] = file_bytes(e.path());
  return files;
}

// The files of the library in `lib` (configuration `cfg`), extracted and
// built again; every file of the folder must come back the same. The
// extraction's warnings, for a look at what it had to keep as bytes.
std::vector<std::string> expect_round_trip(const std::filesystem::path& lib, const std::string& cfg,
                                           const std::string& what) {
  SCOPED_TRACE(what);
  probe::TempDir src("round-src");
  hdx::ExtractReport report;
  try {
    report = hdx::extract_library(lib / cfg, src.path(), {.force = true});
  } catch (const hdx::BuildError& e) {
    ADD_FAILURE() << "extraction failed: " << e.what();
    return {};
  }
  // Into a folder that is not there yet the sources are staged beside it
  // and put in place whole: the same files, byte for byte.
  probe::TempDir fresh("round-fresh");
  try {
    hdx::extract_library(lib / cfg, fresh.path() / "new");
    EXPECT_EQ(tree_of(fresh.path() / "new"), tree_of(src.path()));
  } catch (const hdx::BuildError& e) {
    ADD_FAILURE() << "extraction into a new folder failed: " << e.what();
  }
  hdx::Sources again;
  try {
    again = hdx::read_sources(src.path());
  } catch (const hdx::BuildError& e) {
    ADD_FAILURE() << "the extracted sources do not build: " << e.what();
    return {};
  }
  hdx::BuiltLibrary rebuilt;
  try {
    rebuilt = hdx::build_library(again.library, {.base_name = again.base_name});
  } catch (const hdx::BuildError& e) {
    ADD_FAILURE() << "the extracted sources do not build: " << e.what();
    return {};
  }
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(lib)) {
    const std::string name = entry.path().filename().string();
    const auto original = file_bytes(entry.path());
    EXPECT_EQ(rebuilt.file(name).bytes, original) << name;
    ++compared;
  }
  EXPECT_EQ(rebuilt.files.size(), compared);
  return report.warnings;
}

// A random library: a handful of volumes, plain and packed, with documents
// of every kind.
class RandomLibrary {
 public:
  explicit RandomLibrary(unsigned seed) : rng_(seed) {}

  hdx::Library make() {
    hdx::Library lib;
    const int volumes = 1 + pick(3);
    for (int v = 0; v < volumes; ++v) {
      auto& dom = lib.add_domain("domain" + std::to_string(v), "");
      const std::string file = "vol" + std::to_string(v) + (pick(2) ? ".ddb_packed" : ".ddb");
      auto& vol = dom.add_volume(uint16_t(1 + v * 7), file);
      const int docs = 1 + pick(5);
      for (int d = 0; d < docs; ++d) vol.add_document({.name = fresh_name()});
    }
    lib.entry = names_.front();
    for (auto& dom : lib.domains) {
      dom.entry = any_name();
      for (auto& vol : dom.volumes)
        for (auto& doc : vol.documents) fill(doc);
    }
    lib.keys.push_back({hdx::key_code("F1"), "**" + any_name()});
    lib.keys.push_back({hdx::key_code("F3"), "@toc.txt"});
    auto& user = lib.add_domain("user", "");
    user.add_volume(0, "norvale.ddb");
    for (int i = pick(3); i > 0; --i) {
      hdx::Document copy{.name = any_name(), .deleted = pick(2) == 0};
      fill(copy);
      copy.kind = Kind::Text;
      copy.text = text_lines();
      copy.unlinked_lines = false;
      if (std::none_of(lib.user_documents.begin(), lib.user_documents.end(),
                       [&](const hdx::Document& u) { return u.name == copy.name && !u.deleted; }) ||
          copy.deleted)
        lib.user_documents.push_back(copy);
    }
    lib.plain_files.push_back(
        {.name = "toc.txt", .contents = true, .title = "Files", .text = "- One -> one.txt\n- Two -> two.txt\n"});
    lib.plain_files.push_back({.name = "one.txt", .text = text_lines()});
    lib.plain_files.push_back({.name = "two.txt", .text = text_lines(), .end_line = false});
    return lib;
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> names_;
  std::set<std::string> folded_;

  int pick(int n) { return int(rng_() % unsigned(n)); }

  // A character of the code page as UTF-8, never CR or LF; `text` allows
  // controls and tabs, names no double quote (a configuration line cannot
  // hold one in a name with blanks).
  std::string character(bool text) {
    for (;;) {
      const int b = text ? 1 + pick(255) : 0x20 + pick(0xE0);
      if (b == '\r' || b == '\n' || (!text && b == '"')) continue;
      return hdx::cp437_to_utf8(std::string(1, char(b)));
    }
  }

  // A word of a text; one of an entry's text holds no arrow.
  std::string word(bool entry = false) {
    static const char* words[] = {"cat", "Dog", "caf\u00e9", "tab\tbed", "[bold]",
                                  "\\[", "#",   "x:y",       "\u2591",   "a -> b"};
    return words[pick(entry ? 9 : 10)];
  }

  std::string fresh_name() {
    for (;;) {
      std::string name = "N" + std::to_string(names_.size());
      for (int i = pick(3); i > 0; --i) name += " " + std::string(pick(2) ? "\u00e9t\u00e9" : "Rue") + character(false);
      while (name.back() == ' ') name.pop_back();
      if (!names_.empty() && pick(8) == 0) name += " ";  // a name a "name:" line cannot hold
      std::string f = name;
      for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (folded_.insert(f).second) {
        names_.push_back(name);
        return name;
      }
    }
  }
  std::string any_name() { return names_[std::size_t(pick(int(names_.size())))]; }
  // An entry's target loses blanks at its end; the first name has none.
  std::string entry_name() {
    const std::string n = any_name();
    return n.back() == ' ' ? names_.front() : n;
  }

  std::string text_lines() {
    std::string t;
    for (int l = pick(6); l > 0; --l) {
      for (int c = pick(30); c > 0; --c) t += pick(4) ? character(true) : word();
      t += "\n";
    }
    return t;
  }

  Target target() {
    switch (pick(6)) {
      case 0:
        return Target::exit();
      case 1:
        return Target::previous();
      case 2:
        return Target::raw(uint16_t(pick(9)), uint32_t(pick(100000)));
      default:
        return Target("**" + any_name());
    }
  }

  std::string outline() {
    std::string t = "[Index " + word() + "]\n\n";
    int level = 0;
    for (int e = 1 + pick(8); e > 0; --e) {
      level = std::max(0, std::min(level + pick(3) - 1, 3));
      if (t.find("\n- ") == std::string::npos) level = 0;
      t += std::string(std::size_t(level) * 2, ' ') + "- entry " + word(true);
      t += pick(3) ? " -> " + entry_name() + "\n" : "\n";
    }
    return t;
  }

  void fill(hdx::Document& doc) {
    doc.kind = Kind(pick(4));
    if (pick(3) == 0) doc.parent = Target(any_name());
    if (pick(4) == 0) doc.width = uint16_t(pick(200));
    static const char* labels[] = {"A", "B", "C7", "Z", "<F2>", "<Esc>", "<Alt-X>", "<0x141>"};
    for (int i = 0, n = pick(5); i < n; ++i) doc.links.push_back({labels[i + pick(4)], target(), 0});
    std::sort(doc.links.begin(), doc.links.end(), [](const hdx::Link& a, const hdx::Link& b) {
      return std::tie(a.label.b0, a.label.b1) < std::tie(b.label.b0, b.label.b1);
    });
    doc.links.erase(std::unique(doc.links.begin(), doc.links.end(),
                                [](const hdx::Link& a, const hdx::Link& b) { return a.label == b.label; }),
                    doc.links.end());
    if (pick(4) == 0) doc.records.push_back({'X', {1, 2, uint8_t(pick(256))}});
    if (pick(4) == 0) doc.status = {0, 0, uint8_t(pick(256)), 0, 0, 1};
    switch (doc.kind) {
      case Kind::Index:
        doc.text = outline();
        break;
      case Kind::List:
        doc.text = "[Pick]\n";
        for (int e = 1 + pick(5); e > 0; --e) doc.text += "- item " + word(true) + " -> " + entry_name() + "\n";
        break;
      default:
        doc.text = "[" + doc.name + "]\n" + text_lines();
    }
    // What the builder refuses as a slip unless asked: a line the cursor
    // can select that leads nowhere.
    if ((doc.kind == Kind::Index || doc.kind == Kind::List) && pick(3) == 0) {
      doc.text += pick(2) ? "Selectable but unlinked\n" : "\x1E   heading without a target\n";
      doc.unlinked_lines = true;
    }
  }
};

TEST(ExtractRoundTrip, RandomLibrariesComeBackByteForByte) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RandomLibrary gen(seed);
    const hdx::Library lib = gen.make();
    hdx::BuiltLibrary built;
    try {
      built = hdx::build_library(lib, {.base_name = "rand"});
    } catch (const hdx::BuildError& e) {
      std::string texts;
      for (const auto& d : lib.domains)
        for (const auto& v : d.volumes)
          for (const auto& doc : v.documents) texts += doc.text + "\n----\n";
      FAIL() << "seed " << seed << ": the generator made a library the builder refuses: " << e.what() << "\n" << texts;
    }
    probe::TempDir dir("round");
    write_files(built, dir.path());
    expect_round_trip(dir.path(), "rand.cfg", "seed " + std::to_string(seed));
  }
}

// A library the builder wrote, with bytes of one volume changed in place
// (the same length, so every offset stays): what the reader opens, but the
// builder does not write on its own.
struct Patch {
  const char* what;
  std::string from;  // bytes of the plain volume, found once
  std::string to;
};

hdx::BuiltLibrary small_library() {
  hdx::Library lib;
  lib.entry = "Main";
  auto& vol = lib.add_domain("d", "Main").add_volume(1, "man.ddb");
  vol.add_document({.name = "Main", .kind = Kind::Menu, .links = {{"A", "Index"}}, .text = "[Main]\n  <A> Index\n"});
  vol.add_document({.name = "Index",
                    .kind = Kind::Index,
                    .text = "[Index]\n\n- Heading one\n  - Main -> Main\n- Heading two\n  - Pick -> Pick\n"});
  vol.add_document({.name = "Pick", .kind = Kind::List, .text = "[Pick]\n- Main -> Main\n- Index -> Index\n"});
  vol.add_document({.name = "Text", .text = "a b c\nlast line\n"});
  lib.plain_files.push_back({.name = "toc.txt", .contents = true, .title = "Files", .text = "- One -> one.txt\n"});
  lib.plain_files.push_back({.name = "one.txt", .text = "a plain b\n"});
  lib.keys.push_back({hdx::key_code("F3"), "@toc.txt"});
  return hdx::build_library(lib);
}

TEST(ExtractRoundTrip, HandMadeContentComesBackByteForByte) {
  const auto built = small_library();

  const Patch patches[] = {
      {"an index heading that can be selected and has no target", "    Heading one\r\n", "\x1E   Heading one\r\n"},
      {"an index line without the outline's blanks", "    Heading two\r\n", "Heading two....\r\n"},
      {"a list line that lost its target mark", "Main\x1F", "MainX"},
      {"a tab in a text", "a b c", "a\tb c"},
      {"a text without its last line end", "last line\r\n", "last line.\x1A"},
      {"a tab in a plain file", "a plain b", "a\tplain b"},
      {"a contents title with a blank at its end", "|Files\r\n", "|File \r\n"},
  };
  for (const Patch& p : patches) {
    probe::TempDir dir("patched");
    write_files(built, dir.path());
    bool patched = false;
    for (const char* name : {"man.ddb", "one.txt", "toc.txt"}) {
      auto bytes = file_bytes(dir.path() / name);
      std::string s(bytes.begin(), bytes.end());
      const auto at = s.find(p.from);
      if (at == std::string::npos) continue;
      ASSERT_EQ(p.from.size(), p.to.size()) << p.what;
      s.replace(at, p.from.size(), p.to);
      std::ofstream(dir.path() / name, std::ios::binary) << s;
      patched = true;
    }
    ASSERT_TRUE(patched) << p.what;
    expect_round_trip(dir.path(), "lumo.cfg", p.what);
  }
}

// Header bytes the fields of a source cannot say, changed at a distance
// from a document's name: the document record's display letter and one of
// its reserved bytes, the text record's reserved byte, the link record's
// count and the reserved byte of its first entry.
TEST(ExtractRoundTrip, HandMadeHeadersComeBackByteForByte) {
  const auto built = small_library();
  struct HeaderPatch {
    const char* what;
    const char* name;  // the document's
    long from_name;    // where, counted from the first byte of the name
    char to;
  };
  const HeaderPatch patches[] = {
      {"a display letter the builder never writes", "Text", -35, 'X'},
      {"a reserved byte of the document record", "Text", -1, '\x07'},
      {"the reserved byte of the text record", "Text", 10, '\x01'},
      {"a link count that is not the entries' count", "Main", 11, '\x05'},
      {"the reserved byte of a link entry", "Main", 12, '\x01'},
  };
  for (const HeaderPatch& p : patches) {
    probe::TempDir dir("header");
    write_files(built, dir.path());
    auto bytes = file_bytes(dir.path() / "man.ddb");
    std::string s(bytes.begin(), bytes.end());
    const auto name = s.find(std::string(p.name) + '\0');
    ASSERT_NE(name, std::string::npos);
    s[std::size_t(long(name) + p.from_name)] = p.to;
    std::ofstream(dir.path() / "man.ddb", std::ios::binary) << s;
    const auto warnings = expect_round_trip(dir.path(), "lumo.cfg", p.what);
    ASSERT_EQ(warnings.size(), 1u) << p.what;
    EXPECT_NE(warnings[0].find("(" + std::string(p.name) + "): its header holds what the source fields cannot say"),
              std::string::npos)
        << warnings[0];
  }
}

}  // namespace
