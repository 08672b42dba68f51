#include <gtest/gtest.h>

#include <random>

#include "hdx/extract.h"
#include "hdx/library.h"
#include "hdx/sources.h"
#include "source_tree.h"
#include "volume_probe.h"

namespace {

using Files = std::map<std::string, std::string>;

const Files kSources = {
    {"library.toml", R"(entry = "Main"
base_name = "zoo"
[keys]
F1 = "**Help"
"<F5>" = "@toc.txt"
[[domain]]
name = "manuals"
entry = "Main"
keys = { F2 = "Animal index" }
  [[domain.volume]]
  number = 1
  file = "man1.ddb_packed"
  packed = true
  sources = "man1"
  [[domain.volume]]
  number = 2
  file = "man2.ddb"
  sources = "man2"
[[domain]]
name = "user"
  [[domain.volume]]
  number = 0
  file = "norvale.ddb"
[user]
sources = "user"
[files]
sources = "files"
)"},
    {"man1/01-main.hdx", "# The entry menu\nname: Main\nkind: menu\nlink A: Cats\nlink I: **(man2)Animal index\n"
                         "link <Esc>: previous()\nlink Z: exit()\n---\n[Main menu]\n\n  <A> Cats\n  <I> Index\n"},
    {"man1/02-cats.hdx", "name: Cats\nparent: Main\nwidth: 70\nrecord X: 01 02 ff\n---\nCats purr. Café!\r\n.Fformat\n"},
    {"man2/01-help.hdx", "name: Help\nlink <F3>: Cats\n---\nHelp text.\n"},
    {"man2/02-index.hdx",
     "name: Animal index\nkind: index\n---\n[Index]\n\n- Animals\n  - Cats -> Cats\n    - Help -> Help\n  - More\n"},
    {"man2/03-list.hdx", "name: Pick\nkind: list\n---\n[Pick]\n- Cats -> Cats\n- Main -> Main\n"},
    {"man2/04-raw.hdx", "name: Raw one\nkind: list\nraw: yes\n---\nAny\x1F" "12,3\r\n bytes \x01 here\n[no end"},
    {"user/01-cats.hdx", "name: Cats\ndeleted: yes\n---\nold copy\n"},
    {"user/02-cats.hdx", "name: Cats\nstatus: 00 00 07 00 00 00\nlink A: Main\n---\nmy copy\n"},
    {"files/toc.hdx", "file: toc.txt\nkind: contents\ntitle: Chapters\n---\n- One -> ch1.txt\n- Two -> ch2.txt\n"},
    {"files/ch1.hdx", "file: ch1.txt\n---\nChapter one.\n"},
    {"files/ch2.hdx", "file: ch2.txt\nendline: no\n---\nChapter two.\n"},
};

hdx::BuiltLibrary build_from(const Files& files, const hdx::WriteOptions& opt = {}) {
  probe::TempDir dir("src");
  dir.write(files);
  hdx::Sources s = hdx::read_sources(dir.path());
  hdx::WriteOptions o = opt;
  o.base_name = s.base_name;
  return hdx::build_library(s.library, o);
}

TEST(Sources, BuildAReadableLibrary) {
  const auto built = build_from(kSources);
  const auto man1 = probe::unpack(built.file("man1.ddb_packed").bytes);
  const auto& man2 = built.file("man2.ddb").bytes;
  for (const char* name : {"Main", "Cats"}) EXPECT_EQ(probe::lookup(man1, name), built.place(name).offset) << name;
  for (const char* name : {"Help", "Animal index", "Pick", "Raw one"})
    EXPECT_EQ(probe::lookup(man2, name), built.place(name).offset) << name;
  const std::string cfg(built.file("zoo.cfg").bytes.begin(), built.file("zoo.cfg").bytes.end());
  EXPECT_EQ(cfg.rfind("Config\r\nentry Main\r\nkeydefs\r\n315 **Help\r\n319 @toc.txt\r\nendkeydefs\r\n", 0), 0u) << cfg;

  const auto main = probe::parse_document(man1, built.place("Main").offset);
  ASSERT_EQ(main.links.size(), 4u);
  EXPECT_EQ(main.links[1].volume, 2);
  EXPECT_EQ(main.links[1].offset, built.place("Animal index").offset);
  const auto cats = probe::parse_document(man1, built.place("Cats").offset);
  EXPECT_EQ(cats.width, 70);
  EXPECT_EQ(cats.other_types, std::vector<char>{'X'});
  EXPECT_EQ(cats.text, "Cats purr. Caf\x82!\r\n.Fformat\r\n");
  const auto raw = probe::parse_document(man2, built.place("Raw one").offset);
  EXPECT_EQ(raw.text, "Any\x1F" "12,3\r\n bytes \x01 here\n[no end");
  const auto index = probe::parse_document(man2, built.place("Animal index").offset);
  EXPECT_NE(index.text.find("\x1E             Help\x1F"), std::string::npos) << index.text;
  EXPECT_NE(index.text.find("\r\n         More\r\n"), std::string::npos) << index.text;
  const auto& user = built.file("norvale.usr").bytes;
  EXPECT_EQ(user[530 + built.user_places[1].offset + 6], 7);
  EXPECT_EQ(std::string(built.file("ch2.txt").bytes.begin(), built.file("ch2.txt").bytes.end()), "Chapter two.\r\n");
}

TEST(Sources, SameSourcesGiveTheSameBytes) {
  const auto a = build_from(kSources, {.trailer = true});
  const auto b = build_from(kSources, {.trailer = true});
  ASSERT_EQ(a.files.size(), b.files.size());
  for (std::size_t i = 0; i < a.files.size(); ++i) EXPECT_EQ(a.files[i].bytes, b.files[i].bytes) << a.files[i].name;
}

TEST(Sources, ExtractThenBuildGivesTheSameFiles) {
  const auto first = build_from(kSources, {.trailer = true});
  probe::TempDir lib("lib");
  for (const auto& f : first.files) {
    std::ofstream(lib.path() / f.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
  }
  probe::TempDir src("extracted");
  const auto report = hdx::extract_library(lib.path() / "zoo.cfg", src.path(), {.force = true});
  EXPECT_EQ(report.documents, 8u);
  // The raw list keeps its stale target and says so; nothing else is lost.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("Raw one"), std::string::npos) << report.warnings[0];

  hdx::Sources again = hdx::read_sources(src.path());
  EXPECT_EQ(again.base_name, "zoo");
  const auto second = hdx::build_library(again.library, {.base_name = again.base_name, .trailer = true});
  ASSERT_EQ(first.files.size(), second.files.size());
  for (const auto& f : first.files) EXPECT_EQ(f.bytes, second.file(f.name).bytes) << f.name;
}

TEST(Sources, ExtractReadsALibraryWithDosFileNames) {
  const auto first = build_from(kSources);
  probe::TempDir lib("dos");
  for (const auto& f : first.files) {
    std::string dos = f.name == "man1.ddb_packed" ? "MAN1.DDB" : f.name;
    for (char& c : dos) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(lib.path() / dos, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
  }
  const auto read = hdx::read_library(lib.path() / "ZOO.CFG");
  EXPECT_EQ(read.base_name, "ZOO");
  const auto second = hdx::build_library(read.library, {.base_name = "zoo"});
  for (const auto& f : first.files) EXPECT_EQ(f.bytes, second.file(f.name).bytes) << f.name;
}

TEST(Sources, ExtractRefusesDamagedVolumes) {
  auto built = build_from(kSources);
  probe::TempDir lib("damaged");
  for (auto f : built.files) {
    if (f.name == "man1.ddb_packed") f.bytes[4 * 2 + 6] ^= 0x40;  // a chunk record's logical position
    std::ofstream(lib.path() / f.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
  }
  try {
    hdx::read_library(lib.path() / "zoo.cfg");
    FAIL() << "no error";
  } catch (const hdx::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("man1.ddb_packed"), std::string::npos) << e.what();
  }
}

TEST(Sources, ExtractSurvivesRandomDamage) {
  const auto built = build_from(kSources);
  probe::TempDir lib("fuzz");
  auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(lib.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  for (const auto& f : built.files) put(f.name, f.bytes);
  std::mt19937 rng(11);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    const auto& f = built.file(round % 2 ? "man2.ddb" : "man1.ddb_packed");
    auto bytes = f.bytes;
    for (int k = 0; k < 1 + round % 4; ++k) bytes[rng() % bytes.size()] = uint8_t(rng());
    if (round % 7 == 0) bytes.resize(rng() % bytes.size());
    put(f.name, bytes);
    try {
      hdx::read_library(lib.path() / "zoo.cfg");
    } catch (const hdx::BuildError&) {
      ++refused;
    }
    put(f.name, f.bytes);
  }
  EXPECT_GT(refused, 0);
}

struct BadSource {
  const char* what;
  Files change;
  const char* message;  // expected in the error, with the file and line
};

TEST(Sources, ErrorsNameTheFileAndLine) {
  std::string many = "name: Many\n";
  for (int i = 0; i < 57; ++i) many += "link " + std::string(1, char('A' + i % 26)) + std::to_string(i / 26) + ": Help\n";
  const BadSource cases[] = {
      {"unknown target", {{"man2/01-help.hdx", "name: Help\n\nlink A: Nowhere\n---\n"}}, "01-help.hdx:3: unknown document \"Nowhere\""},
      {"duplicate name", {{"man2/05-dup.hdx", "name: HELP\n---\n"}}, "05-dup.hdx:1: duplicate document name \"HELP\""},
      {"bad kind", {{"man2/05-x.hdx", "name: X\nkind: poem\n---\n"}}, "05-x.hdx:2: kind is text"},
      {"no header end", {{"man2/05-x.hdx", "name: X\n"}}, "05-x.hdx:1: no line \"---\""},
      {"unknown field", {{"man2/05-x.hdx", "name: X\ncolour: red\n---\n"}}, "05-x.hdx:2: unknown header field"},
      {"bad label", {{"man2/05-x.hdx", "name: X\nlink ABC: Help\n---\n"}}, "05-x.hdx:2: bad link label"},
      {"link record too long", {{"man2/05-x.hdx", many + "---\n"}}, "05-x.hdx:1: link record of 520 bytes"},
      {"long line", {{"man2/05-x.hdx", "name: X\n---\nok\n" + std::string(5000, 'y') + "\n"}}, "05-x.hdx:4: line longer"},
      {"not in CP437", {{"man2/05-x.hdx", "name: X\n---\nfine\nsnow \u2603 man\n"}}, "05-x.hdx:4: character 6"},
      {"outline indentation",
       {{"man2/02-index.hdx", "name: Animal index\nkind: index\n---\n- A\n    - B -> Help\n  - C -> Help\n"}},
       "02-index.hdx:6: indentation does not match"},
      {"selectable plain line", {{"man2/03-list.hdx", "name: Pick\nkind: list\n---\nPick me\n"}}, "03-list.hdx:4: this line can be selected"},
      {"manifest key", {{"library.toml", "entry = \"Main\"\ncolour = 1\n"}}, "library.toml:2: unknown key \"colour\""},
      {"manifest syntax", {{"library.toml", "entry = \"Main\"\n[keys\n"}}, "library.toml:2:"},
      {"manifest key name", {{"library.toml", "entry = \"Main\"\n[keys]\nF99 = \"Help\"\n"}}, "library.toml:3: unknown key \"F99\""},
      {"missing folder",
       {{"library.toml", "entry = \"Main\"\n[[domain]]\nname = \"d\"\n[[domain.volume]]\nnumber = 1\nfile = \"a.ddb\"\nsources = \"nope\"\n"}},
       "library.toml:7: no folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = kSources;
    for (const auto& [k, v] : c.change) files[k] = v;
    try {
      build_from(files);
      ADD_FAILURE() << "no error";
    } catch (const hdx::BuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
