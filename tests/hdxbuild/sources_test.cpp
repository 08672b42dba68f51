/*
 * Writes small source folders to disk, reads them with read_sources, builds them with
 * build_library and checks the stored bytes, the parsed documents or the messages of the faults.
 * kSources is the sound library the tests start from; those on faults copy it and replace or add
 * files under their relative names. build_from carries a set of files through to the built
 * library, while errors_of stops after reading and gives back the messages. The extraction tests
 * go the other way: they write a built library to disk and read it back, whole or damaged.
 */
#include "hdx/sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <random>

#include "hdx/extract.h"
#include "hdx/library.h"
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

// The base name always comes from the manifest and overrides the one in opt. The folder is deleted
// on return, so callers work only with what the result holds in memory. A fault leaves as an
// exception, and the folder is still removed.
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
  // Places are offsets in the logical volume, so man1 has to be unpacked before they can be used;
  // man2 is stored plain and is read as it is.
  const auto man1 = probe::unpack(built.file("man1.ddb_packed").bytes);
  const auto& man2 = built.file("man2.ddb").bytes;
  for (const char* name : {"Main", "Cats"}) EXPECT_EQ(probe::lookup(man1, name), built.place(name).offset) << name;
  for (const char* name : {"Help", "Animal index", "Pick", "Raw one"})
    EXPECT_EQ(probe::lookup(man2, name), built.place(name).offset) << name;
  const std::string cfg(built.file("zoo.cfg").bytes.begin(), built.file("zoo.cfg").bytes.end());
  // Searching backwards from position 0 can match only there, so this compares the start of the
  // file and leaves the rest open.
  EXPECT_EQ(cfg.rfind("Config\r\nentry Main\r\nkeydefs\r\n315 **Help\r\n319 @toc.txt\r\nendkeydefs\r\n", 0), 0u) << cfg;

  const auto main = probe::parse_document(man1, built.place("Main").offset);
  // The links keep the order of the header: A, I, Esc, Z. Number 1 is therefore I, whose target
  // lies in the other volume and must carry that volume's number as well as the offset.
  ASSERT_EQ(main.links.size(), 4u);
  EXPECT_EQ(main.links[1].volume, 2);
  EXPECT_EQ(main.links[1].offset, built.place("Animal index").offset);
  const auto cats = probe::parse_document(man1, built.place("Cats").offset);
  EXPECT_EQ(cats.width, 70);
  EXPECT_EQ(cats.other_types, std::vector<char>{'X'});
  // The source mixes CR LF and LF. Both come out as a single CR LF, the é becomes one byte, and a
  // line that starts with a dot is kept as text.
  EXPECT_EQ(cats.text, "Cats purr. Caf\x82!\r\n.Fformat\r\n");
  const auto raw = probe::parse_document(man2, built.place("Raw one").offset);
  // Raw text keeps its control bytes and its missing last line end; nothing is added or converted.
  EXPECT_EQ(raw.text, "Any\x1F" "12,3\r\n bytes \x01 here\n[no end");
  const auto index = probe::parse_document(man2, built.place("Animal index").offset);
  // Help lies one level below Cats and is indented behind its link mark. More has no target, so
  // its line holds only blanks and the text.
  EXPECT_NE(index.text.find("\x1E             Help\x1F"), std::string::npos) << index.text;
  EXPECT_NE(index.text.find("\r\n         More\r\n"), std::string::npos) << index.text;
  const auto& user = built.file("norvale.usr").bytes;
  // Place 1 is the second source of the user folder, the copy that is not deleted, since both are
  // named Cats. User places count from byte 530 of the file. The 7 is the third status byte in the
  // source and is found at byte 6 of the record, so the status starts at byte 4.
  EXPECT_EQ(user[530 + built.user_places[1].offset + 6], 7);
  EXPECT_EQ(std::string(built.file("ch2.txt").bytes.begin(), built.file("ch2.txt").bytes.end()), "Chapter two.\r\n");
}

TEST(Sources, SameSourcesGiveTheSameBytes) {
  // Each build reads its own temporary folder with a different name, so equal bytes also show that
  // the source path does not reach the output.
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
  // Two documents in man1, four in man2 and two in the user volume, where the deleted copy counts
  // too. The three plain files are not documents.
  EXPECT_EQ(report.documents, 8u);
  // The raw list keeps its stale target and says so; nothing else is lost.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("Raw one"), std::string::npos) << report.warnings[0];

  hdx::Sources again = hdx::read_sources(src.path());
  EXPECT_EQ(again.base_name, "zoo");
  // The trailer has to be asked for again, as in the first build; the extracted sources supply
  // only the library and its base name.
  const auto second = hdx::build_library(again.library, {.base_name = again.base_name, .trailer = true});
  ASSERT_EQ(first.files.size(), second.files.size());
  for (const auto& f : first.files) EXPECT_EQ(f.bytes, second.file(f.name).bytes) << f.name;
}

TEST(Sources, ExtractReadsALibraryWithDosFileNames) {
  const auto first = build_from(kSources);
  probe::TempDir lib("dos");
  for (const auto& f : first.files) {
    // The configuration's text still names the files in lower case and with the long extension, so
    // the reader has to find them without regard to case and accept MAN1.DDB for man1.ddb_packed.
    std::string dos = f.name == "man1.ddb_packed" ? "MAN1.DDB" : f.name;
    for (char& c : dos) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(lib.path() / dos, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
  }
  const auto read = hdx::read_library(lib.path() / "ZOO.CFG");
  EXPECT_EQ(read.base_name, "ZOO");
  // The base name read back is ZOO, taken from the configuration's file name. Giving zoo here
  // makes the output names equal those of the first build, which the lookup by name below needs.
  const auto second = hdx::build_library(read.library, {.base_name = "zoo"});
  for (const auto& f : first.files) EXPECT_EQ(f.bytes, second.file(f.name).bytes) << f.name;
}

TEST(Sources, ExtractRefusesDamagedVolumes) {
  auto built = build_from(kSources);
  probe::TempDir lib("damaged");
  for (auto f : built.files) {
    // With one chunk the position table has two entries of four bytes, so the first record starts
    // at 8 and this flips a bit in its byte 6.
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

// Damaged volumes may be read or refused, but only with a BuildError: another exception fails the
// test and a crash ends it. The fixed seed repeats the same damage in each run.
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
    // One to four bytes are overwritten, and every seventh round also cuts the file, possibly to
    // nothing. A new byte can equal the old one or land where it does no harm, so the test asks
    // only that some rounds are refused, not all.
    for (int k = 0; k < 1 + round % 4; ++k) bytes[rng() % bytes.size()] = uint8_t(rng());
    if (round % 7 == 0) bytes.resize(rng() % bytes.size());
    put(f.name, bytes);
    try {
      hdx::read_library(lib.path() / "zoo.cfg");
    } catch (const hdx::BuildError&) {
      ++refused;
    }
    // The sound file goes back before the next round, so that damage does not add up and each
    // round tests one volume against a sound library.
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
      // Unlike FAIL, this does not return from the test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const hdx::BuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The faults of one run, each as the program prints it.
std::vector<std::string> errors_of_folder(const std::filesystem::path& folder) {
  // SourceErrors is handled first because it carries a list; taken as a plain BuildError it would
  // give only one message. Reading without a fault gives an empty list.
  try {
    hdx::read_sources(folder);
  } catch (const hdx::SourceErrors& e) {
    return e.messages();
  } catch (const hdx::BuildError& e) {
    return {e.what()};
  }
  return {};
}

// Only reading is tried here, not building, so the faults these tests expect must all be found by
// read_sources.
std::vector<std::string> errors_of(const Files& files) {
  probe::TempDir dir("faults");
  dir.write(files);
  return errors_of_folder(dir.path());
}

bool has_message(const std::vector<std::string>& messages, const std::string& part) {
  for (const auto& m : messages)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const auto& m : messages) all += m + "\n";
  return all;
}

TEST(Sources, OneRunNamesEveryFaultyFile) {
  Files files = kSources;
  files["man2/01-help.hdx"] = "name: Help\nkind: poem\nlink A: Nowhere\n---\nHelp \u0142 text.\n";
  files["man2/05-x.hdx"] = "name: X\n---\n\u2603\n";
  files["man2/06-y.hdx"] = "name: Y\n";
  files["man2/03-list.hdx"] = "name: Pick\nkind: list\n---\n[Pick]\n- Cats -> Dogs\n";
  const auto errors = errors_of(files);
  const std::string all = joined(errors);
  EXPECT_TRUE(has_message(errors, "01-help.hdx:2: kind is text")) << all;
  EXPECT_TRUE(has_message(errors, "01-help.hdx:3: unknown document \"Nowhere\"")) << all;
  EXPECT_TRUE(has_message(errors,
                          "01-help.hdx:5: character 6: U+0142 LATIN SMALL LETTER L WITH STROKE has no place "
                          "in code page 437"))
      << all;
  EXPECT_TRUE(has_message(errors, "05-x.hdx:3: character 1: U+2603 has no place in code page 437")) << all;
  EXPECT_TRUE(has_message(errors, "06-y.hdx:1: no line \"---\"")) << all;
  EXPECT_TRUE(has_message(errors, "03-list.hdx:5: unknown document \"Dogs\"")) << all;
  // The exact count also rules out errors that follow from others. Help is faulty but still the
  // target of F1 and of an outline entry, so its name must stay known or those links would be
  // reported as well.
  ASSERT_EQ(errors.size(), 6u) << all;
  // In the order of the files and their lines, as an editor steps through them.
  EXPECT_NE(errors[0].find("01-help.hdx:2:"), std::string::npos) << all;
  EXPECT_NE(errors[2].find("01-help.hdx:5:"), std::string::npos) << all;
  EXPECT_NE(errors[3].find("03-list.hdx:5:"), std::string::npos) << all;
}

TEST(Sources, OneRunNamesEveryFaultOfTheLibraryAsAWhole) {
  Files files = kSources;
  files["man2/05-x.hdx"] = "name: cats\n---\n";
  files["man2/06-y.hdx"] = "name: PICK\n---\n";
  files["library.toml"].replace(files["library.toml"].find("**Help"), 6, "**Nobody");
  files["library.toml"].replace(files["library.toml"].find("entry = \"Main\""), 14, "entry = \"Gone\"");
  const auto errors = errors_of(files);
  const std::string all = joined(errors);
  EXPECT_TRUE(has_message(errors, "05-x.hdx:1: duplicate document name \"cats\"")) << all;
  EXPECT_TRUE(has_message(errors, "06-y.hdx:1: duplicate document name \"PICK\"")) << all;
  EXPECT_TRUE(has_message(errors, "library.toml:4: key F1 leads to an unknown document \"**Nobody\"")) << all;
  EXPECT_TRUE(has_message(errors, "library.toml:1: the entry document \"Gone\" is in no volume")) << all;
  EXPECT_EQ(errors.size(), 4u) << all;
}

// Each faulty link and line of one document is named, not only its first.
TEST(Sources, EveryFaultyLineOfADocumentIsNamed) {
  Files files = kSources;
  files["man2/02-index.hdx"] =
      "name: Animal index\nkind: index\nlink A: Gone\nlink a: Help\nparent: Nowhere\n---\n- A\n  - B -> Nobody\n"
      "  - C -> Help\n- D -> Nothing\n-  -> Help\n";
  const auto errors = errors_of(files);
  const std::string all = joined(errors);
  EXPECT_TRUE(has_message(errors, "02-index.hdx:3: unknown document \"Gone\"")) << all;
  EXPECT_TRUE(has_message(errors, "02-index.hdx:4: label a is used twice")) << all;
  EXPECT_TRUE(has_message(errors, "02-index.hdx:5: unknown document \"Nowhere\"")) << all;
  EXPECT_TRUE(has_message(errors, "02-index.hdx:8: unknown document \"Nobody\"")) << all;
  EXPECT_TRUE(has_message(errors, "02-index.hdx:10: unknown document \"Nothing\"")) << all;
  EXPECT_TRUE(has_message(errors, "02-index.hdx:11: entry without text")) << all;
  EXPECT_EQ(errors.size(), 6u) << all;
}

// A raw text's lines are counted as its source shows them too.
TEST(Sources, ARawTextsFaultNamesItsLine) {
  Files files = kSources;
  files["man2/05-x.hdx"] = "name: X\nkind: list\nraw: yes\n---\n[Pick]\r\n Fine\r\nNowhere\r\n";
  const auto errors = errors_of(files);
  EXPECT_TRUE(has_message(errors, "05-x.hdx:7: this line can be selected")) << joined(errors);
}

TEST(Sources, ManyFaultsAreCutAtTheLimit) {
  Files files = kSources;
  std::string body;
  for (int i = 0; i < 70; ++i) body += "snow \u2603\n";
  files["man2/05-x.hdx"] = "name: X\n---\n" + body;
  const auto errors = errors_of(files);
  // The extra entry is the closing line that counts what was left out: 70 faults with 20 not shown
  // means 50 are listed.
  ASSERT_EQ(errors.size(), hdx::SourceErrors::kMostErrors + 1);
  // The message begins with the path of the temporary folder, which differs between runs, so the
  // comparison starts at the file name.
  EXPECT_EQ(errors.front().substr(errors.front().find("05-x.hdx")),
            "05-x.hdx:3: character 6: U+2603 has no place in "
            "code page 437");
  EXPECT_EQ(errors.back(), "20 more errors not shown (70 in all)");
}

// Lines and columns as an editor counts them: a byte-order mark, CR LF line
// ends and characters of several bytes change nothing.
TEST(Sources, PlacesAreCountedAsAnEditorShowsThem) {
  Files files = kSources;
  files["man2/05-x.hdx"] = "\xEF\xBB\xBFname: X\r\n# caf\u00e9\r\n---\r\n\u00e9\u00e9\u00e9\r\nab\u00e9 \u0141x\r\n";
  const auto errors = errors_of(files);
  ASSERT_EQ(errors.size(), 1u) << joined(errors);
  EXPECT_NE(errors[0].find("05-x.hdx:5: character 5: U+0141 LATIN CAPITAL LETTER L WITH STROKE"), std::string::npos)
      << errors[0];
  files["man2/05-x.hdx"] = "name: X\n---\nok \xFF\xFE\n";
  EXPECT_TRUE(has_message(errors_of(files), "05-x.hdx:3: character 4: the byte 0xFF is not UTF-8")) << joined(errors);
}

// The stored text of a document built from the sources given.
std::string stored_text(const std::string& source) {
  // The source has to name its document X, since its place is looked up under that name.
  Files files = kSources;
  files["man2/05-x.hdx"] = source;
  const auto built = build_from(files);
  return probe::parse_document(built.file("man2.ddb").bytes, built.place("X").offset).text;
}

TEST(Sources, TypographicPunctuationGetsItsPlainForm) {
  struct Case {
    const char* text;
    const char* stored;
  };
  // Characters without a place in the code page are replaced by one or more plain ones, or dropped
  // like the soft hyphen; those it has keep their own byte. The expected text for the no-break
  // space is split after \xFF because the b of break would otherwise be read as a further hex
  // digit.
  const Case cases[] = {
      {"a \u2013 b \u2014 c \u2010d", "a - b - c -d"},
      {"\u201Cquoted\u201D and \u2018single\u2019", "\"quoted\" and 'single'"},
      {"wait\u2026", "wait..."},
      {"\u2022 item", "\xF9 item"},  // the code page's own bullet
      {"soft\u00ADhyphen", "softhyphen"},
      {"no\u00A0break",
       "no\xFF"
       "break"},  // the code page has it
      {"caf\u00e9", "caf\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stored_text(std::string("name: X\n---\n") + c.text + "\n"), std::string(c.stored) + "\r\n");
  }
  probe::TempDir dir("mapped");
  Files files = kSources;
  // Names are mapped like text: the link in the second file spells the dash plainly and must still
  // find this document, or reading would throw. The count of three is this dash and the two
  // quotation marks.
  files["man2/05-x.hdx"] = "name: X \u2013 dash\n---\n\u201Cone\u201D\n";
  files["man2/06-y.hdx"] = "name: Y\nlink A: X - dash\n---\n";
  dir.write(files);
  const auto sources = hdx::read_sources(dir.path());
  EXPECT_EQ(sources.notes.mapped, 3u);
  ASSERT_FALSE(sources.notes.lines().empty());
  EXPECT_NE(sources.notes.lines().back().find("3 characters"), std::string::npos);
}

TEST(Sources, TabsOfTheTextBecomeBlanksToEightColumnStops) {
  // A tab fills up to the next multiple of eight: after a it gives 7 blanks, after the eight
  // letters a full 8. Columns are counted in characters, so two é, four bytes in the source, leave
  // 6.
  EXPECT_EQ(stored_text("name: X\n---\n\tone\na\tb\nabcdefgh\tc\n\u00e9\u00e9\tx\n"),
            "        one\r\na       b\r\nabcdefgh        c\r\n\x82\x82      x\r\n");
  EXPECT_EQ(stored_text("name: X\nraw: yes\n---\na\tb\n"), "a\tb\n") << "raw text is kept byte for byte";
  probe::TempDir dir("tabs");
  Files files = kSources;
  files["man2/05-x.hdx"] = "name:\tX\n---\n\ta\t\n";
  dir.write(files);
  EXPECT_EQ(hdx::read_sources(dir.path()).notes.tabs, 2u) << "the header's tabs are only blanks between words";
}

TEST(Sources, APlainFileNamedButNotHeldIsAWarning) {
  probe::TempDir dir("unheld");
  Files files = kSources;
  files["files/toc.hdx"] = "file: toc.txt\nkind: contents\ntitle: Chapters\n---\n- One -> CH1.TXT\n- Gone -> ch9.txt\n";
  dir.write(files);
  const auto sources = hdx::read_sources(dir.path());
  ASSERT_EQ(sources.notes.warnings.size(), 1u);
  EXPECT_NE(
      sources.notes.warnings[0].find("toc.hdx:6: \"ch9.txt\" is named here but is not a plain file of the sources"),
      std::string::npos)
      << sources.notes.warnings[0];
  // The second write goes over the same folder. The warning about ch9.txt is still there, so this
  // looks for the new message among the others instead of counting them.
  files["library.toml"].replace(files["library.toml"].find("@toc.txt"), 8, "@none.txt");
  dir.write(files);
  EXPECT_TRUE(has_message(hdx::read_sources(dir.path()).notes.warnings, "library.toml:5: \"none.txt\" is named"));
}

// A source that is not a regular file is refused by name and never read:
// opening a FIFO nobody writes would wait for ever.
TEST(Sources, ASourceThatIsNotARegularFileIsAnError) {
  // Puts something other than a regular file at the path given; message is how the error must
  // describe it. The device comes last because making it can skip the rest of the test.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
      {"folder", [](const auto& p) { std::filesystem::create_directory(p); }, "a folder"},
      {"device",
       [](const auto& p) {
         if (::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
       },
       "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string name : {"man2/05-odd.hdx", "library.toml"}) {
      probe::TempDir dir("odd");
      Files files = kSources;
      // The name must be free before make runs, which matters for the manifest, as kSources
      // contains it. The other files are written first because that creates the folder man2, where
      // the odd source goes.
      files.erase(name);
      dir.write(files);
      c.make(dir.path() / name);
      // GTEST_SKIP inside the lambda returns only from the lambda, so the test has to leave here
      // itself or it would look for an error about a device that was never made.
      if (::testing::Test::IsSkipped()) return;
      const auto errors = errors_of_folder(dir.path());
      EXPECT_TRUE(
          has_message(errors, (dir.path() / name).string() + ": " + c.message + ", not a regular file"))
          << joined(errors);
    }
  }
}

TEST(Sources, ExtractRefusesAConfigurationThatIsNotARegularFile) {
  probe::TempDir dir("fifo-cfg");
  ASSERT_EQ(::mkfifo((dir.path() / "lumo.cfg").c_str(), 0600), 0);
  try {
    hdx::read_library(dir.path() / "lumo.cfg");
    FAIL() << "no error";
  } catch (const hdx::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("lumo.cfg: a FIFO, not a regular file"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
