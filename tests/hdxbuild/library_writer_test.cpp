/*
 * Builds a small help library from a model in memory and checks the bytes that come out. Most
 * tests take the model from sample(). build_library turns it into named files and a table of
 * places, and the probe functions unpack a volume, look names up and parse the documents at those
 * places. write_library takes the same model to a folder, where its files are compared with the
 * built ones. The error tests spoil a fresh sample and match the text of the BuildError.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hdx/library.h"
#include "hdx/trailer.h"
#include "volume_probe.h"

namespace {

using hdx::Kind;
using hdx::Target;

std::string str(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Tests reach into this model by position, for example domains[0].volumes[1].documents[0] for
// Help, and compare whole files with it. Adding or moving an item changes what they expect.
hdx::Library sample() {
  hdx::Library lib;
  lib.entry = "Main";
  lib.keys.push_back({hdx::key_code("F1"), "**Help"});
  auto& dom = lib.add_domain("manuals", "Contents");
  dom.keys.push_back({hdx::key_code("F2"), "Animal index"});
  auto& v1 = dom.add_volume(1, "man1.ddb_packed");
  v1.add_document({.name = "Main",
                   .kind = Kind::Menu,
                   .links = {{"A", "**Cats"}, {"B", "Dogs"}, {"<Esc>", Target::previous()}, {"Z", Target::exit()}},
                   .text = "[Main menu]\n\n  <A> Cats  \n  <B> Dogs\n"});
  v1.add_document({.name = "Cats", .parent = Target("Main"), .text = "Cats purr.\nCafé au lait.\n"});
  std::string big;
  // The 900 lines come to about 35,000 bytes, which takes the packed volume past the three chunks
  // of 8192 that a test below asks for.
  for (int i = 0; i < 900; ++i) big += "Dogs line " + std::to_string(i) + " barks and wags its tail.\n";
  v1.add_document({.name = "Dogs", .links = {{"<F3>", "Cats"}}, .text = big});
  auto& v2 = dom.add_volume(2, "man2.ddb");
  v2.add_document({.name = "Help", .text = "Press F1 for help.\n"});
  v2.add_document({.name = "Animal index",
                   .kind = Kind::Index,
                   .text = "[Index]\n\n- Animals\n  - Cats -> Cats\n  - Dogs -> **(man1)Dogs\n    - Breeds -> Dogs\n"});
  v2.add_document({.name = "Pick", .kind = Kind::List, .text = "[Pick one]\n- Cats -> Cats\n- Help -> Help\n"});
  auto& user = lib.add_domain("user", "");
  // Volume 0 is listed in the configuration but yields no file of this name; the user documents go
  // to norvale.usr.
  user.add_volume(0, "norvale.ddb");
  // The deleted copy has to come first: the lookup tests tell the two apart by which one a search
  // meets first.
  lib.user_documents.push_back({.name = "Cats", .text = "old copy\n", .deleted = true});
  lib.user_documents.push_back({.name = "Cats", .links = {{"A", "Main"}}, .text = "My own cats.\n"});
  lib.plain_files.push_back({.name = "toc.txt", .contents = true, .title = "Chapters",
                             .text = "- Chapter one -> ch1.txt\n"});
  lib.plain_files.push_back({.name = "ch1.txt", .text = "Once upon a time.\n"});
  return lib;
}

TEST(LibraryWriter, WritesTheConfiguration) {
  const auto built = hdx::build_library(sample());
  // Keys are written as numbers, 315 for F1 and 316 for F2. A name with a blank in it is quoted,
  // and so is the empty entry of the user domain.
  EXPECT_EQ(str(built.file("lumo.cfg").bytes),
            "Config\r\nentry Main\r\nkeydefs\r\n315 **Help\r\nendkeydefs\r\n"
            "domain manuals\r\nentry Contents\r\nkeydefs\r\n316 \"Animal index\"\r\nendkeydefs\r\n"
            "volumes\r\n1 man1.ddb_packed\r\n2 man2.ddb\r\nendvolumes\r\nenddomain\r\n"
            "domain user\r\nentry \"\"\r\nvolumes\r\n0 norvale.ddb\r\nendvolumes\r\nenddomain\r\nendconfig\r\n");
  EXPECT_THROW(built.file("norvale.ddb"), std::out_of_range) << "volume 0 only points at the user file";
}

TEST(LibraryWriter, EveryNameIsFoundAndEveryHeaderParses) {
  const auto lib = sample();
  const auto built = hdx::build_library(lib);
  const auto man1 = probe::unpack(built.file("man1.ddb_packed").bytes);
  // The packed bytes must unpack to the same image the builder kept as logical, so offsets can be
  // checked against either.
  EXPECT_EQ(man1, built.file("man1.ddb_packed").logical);
  EXPECT_GT(man1.size(), 3 * 8192u) << "the packed volume spans several chunks";
  const auto& man2 = built.file("man2.ddb").bytes;
  for (const auto& dom : lib.domains)
    for (const auto& vol : dom.volumes)
      for (const auto& doc : vol.documents) {
        SCOPED_TRACE(doc.name);
        // Volume 0 holds no documents in the model, so the number is 1 or 2 here. Offsets in a
        // packed volume refer to the unpacked image.
        const auto& image = vol.number == 1 ? man1 : man2;
        const auto place = built.place(doc.name);
        EXPECT_EQ(place.volume, vol.number);
        EXPECT_EQ(probe::lookup(image, doc.name), place.offset);
        EXPECT_EQ(probe::parse_document(image, place.offset).name, doc.name == "Cats" ? "Cats" : doc.name);
      }
  EXPECT_EQ(probe::lookup(man1, "MAIN"), built.place("Main").offset) << "names fold A to Z";
  // Help is in volume 2, and 0 is what the lookup gives for a name it does not find.
  EXPECT_EQ(probe::lookup(man1, "Help"), 0u);

  const auto main = probe::parse_document(man1, built.place("Main").offset);
  EXPECT_EQ(main.display, 'M');
  ASSERT_EQ(main.links.size(), 4u);
  EXPECT_EQ(main.links[0].b0, 'A');
  // A label of one character leaves the second byte 0.
  EXPECT_EQ(main.links[0].b1, 0);
  EXPECT_EQ(main.links[0].volume, 1);
  EXPECT_EQ(main.links[0].offset, built.place("Cats").offset);
  EXPECT_EQ(main.links[1].offset, built.place("Dogs").offset);
  // A key as label is stored as a pair: 1 and the character code for a plain key, here 27 for Esc,
  // or 2 and the scan code for a function key, as with F3 below.
  EXPECT_EQ((std::array{main.links[2].b0, main.links[2].b1}), (std::array<uint8_t, 2>{1, 27}));
  // Links that name no document have volume 0xFFFF, and the offset tells them apart: 0xFFFFFFFE is
  // the previous document, 0xFFFFFFFF the exit.
  EXPECT_EQ(main.links[2].volume, 0xFFFF);
  EXPECT_EQ(main.links[2].offset, 0xFFFFFFFEu);
  EXPECT_EQ(main.links[3].offset, 0xFFFFFFFFu);
  EXPECT_EQ(main.text, "[Main menu]\r\n\r\n  <A> Cats  \r\n  <B> Dogs\r\n");
  // The widest line is the one for Cats with its two trailing blanks: 2 + 3 + 1 + 4 + 2 = 12, one
  // more than the title line.
  EXPECT_EQ(main.width, 12);

  const auto cats = probe::parse_document(man1, built.place("Cats").offset);
  EXPECT_EQ(cats.display, 'T');
  EXPECT_EQ(cats.parent_volume, 1);
  // The parent is given by name in the model and stored as volume and offset, just like a link.
  EXPECT_EQ(cats.parent_offset, built.place("Main").offset);
  EXPECT_EQ(cats.text, "Cats purr.\r\nCaf\x82 au lait.\r\n");

  const auto dogs = probe::parse_document(man1, built.place("Dogs").offset);
  ASSERT_EQ(dogs.links.size(), 1u);
  EXPECT_EQ((std::array{dogs.links[0].b0, dogs.links[0].b1}), (std::array<uint8_t, 2>{2, 0x3D}));
}

TEST(LibraryWriter, TextLinesEndInCrLfAndTheWidthIsTheLongestShownLine) {
  // A line is shown up to its first 0x1F or CR; its own CR before the LF,
  // or at the text's end, is part of its line end.
  struct Case {
    const char* text;
    std::string stored;
    uint16_t width;
  };
  // A CR inside a line is stored but hides what follows, so the second case is 1 wide. A CR at the
  // end of the text joins the line end and is not doubled. Empty text gets no line end at all.
  // Width counts stored characters: Café is 4, though é takes two bytes in UTF-8.
  const Case cases[] = {
      {"ab\r\ncd\n", "ab\r\ncd\r\n", 2},
      {"a\rbcdef\n", "a\rbcdef\r\n", 1},
      {"abc\x1Fxyz12\nq\n", "abc\x1Fxyz12\r\nq\r\n", 3},
      {"no line feed", "no line feed\r\n", 12},
      {"", "", 0},
      {"\n\nxy\n", "\r\n\r\nxy\r\n", 2},
      {"ends in CR\r", "ends in CR\r\n", 10},
      {"Caf\u00e9\x1F\n", "Caf\x82\x1F\r\n", 4},
  };
  hdx::Library lib;
  lib.entry = "T0";
  auto& vol = lib.add_domain("d", "T0").add_volume(1, "v.ddb");
  // Even cases are texts and odd ones menus, so the same rules are checked for both kinds.
  for (std::size_t k = 0; k < std::size(cases); ++k)
    vol.add_document({.name = "T" + std::to_string(k), .kind = k % 2 ? Kind::Menu : Kind::Text, .text = cases[k].text});
  const auto built = hdx::build_library(lib);
  const auto& image = built.file("v.ddb").bytes;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].text);
    const auto doc = probe::parse_document(image, built.place("T" + std::to_string(k)).offset);
    EXPECT_EQ(doc.text, cases[k].stored);
    EXPECT_EQ(doc.width, cases[k].width);
  }
}

TEST(LibraryWriter, IndexAndListLinesHoldTheirTargets) {
  const auto built = hdx::build_library(sample());
  const auto& man2 = built.file("man2.ddb").bytes;
  // A target is stored in the line itself as decimal offset, comma, volume number, after a 0x1F
  // that ends the visible part.
  const std::string cats = std::to_string(built.place("Cats").offset) + ",1";
  const std::string dogs = std::to_string(built.place("Dogs").offset) + ",1";
  const auto index = probe::parse_document(man2, built.place("Animal index").offset);
  EXPECT_EQ(index.display, 'I');
  // Only lines with a target begin with 0x1E, so the heading Animals has neither mark. Deeper
  // levels get more blanks: 4, 8 and 13. Dogs is named once with its volume and once without, and
  // both resolve to one place.
  EXPECT_EQ(index.text, "[Index]\r\n\r\n    Animals\r\n"
                        "\x1E        Cats\x1F" + cats + "\r\n"
                        "\x1E        Dogs\x1F" + dogs + "\r\n"
                        "\x1E             Breeds\x1F" + dogs + "\r\n");
  const auto list = probe::parse_document(man2, built.place("Pick").offset);
  EXPECT_EQ(list.display, 'L');
  // List lines carry the target in the same way but have no 0x1E in front. Help lies in volume 2,
  // hence the other number.
  EXPECT_EQ(list.text, "[Pick one]\r\nCats\x1F" + cats + "\r\nHelp\x1F" +
                           std::to_string(built.place("Help").offset) + ",2\r\n");
}

TEST(LibraryWriter, UserFileKeepsDeletedCopies) {
  const auto built = hdx::build_library(sample());
  const auto& user = built.file("norvale.usr").bytes;
  // The places follow the order of user_documents: 0 is the deleted copy, 1 the current one.
  ASSERT_EQ(built.user_places.size(), 2u);
  EXPECT_EQ(probe::lookup(user, "Cats"), built.user_places[0].offset) << "the plain lookup stops at the first";
  EXPECT_EQ(probe::lookup(user, "Cats", true), built.user_places[1].offset) << "the user lookup skips deleted";
  // The deleted copy stays in the file and is told apart by a d in its record.
  EXPECT_EQ(user[530 + built.user_places[0].offset + 5], 'd');
  const auto mine = probe::parse_document(user, built.user_places[1].offset);
  EXPECT_EQ(mine.text, "My own cats.\r\n");
  ASSERT_EQ(mine.links.size(), 1u);
  // A user document can link into a volume; the offset is that of Main in man1.
  EXPECT_EQ(mine.links[0].offset, built.place("Main").offset);
}

TEST(LibraryWriter, PlainFilesAndContentsLists) {
  const auto built = hdx::build_library(sample());
  // The title becomes a first line starting with a bar, and an entry puts its file name after a
  // bar and two blanks. Both kinds of plain file are closed by a .Q line.
  EXPECT_EQ(str(built.file("toc.txt").bytes), "|Chapters\r\nChapter one|  ch1.txt\r\n.Q\r\n");
  EXPECT_EQ(str(built.file("ch1.txt").bytes), "Once upon a time.\r\n.Q\r\n");
}

TEST(LibraryWriter, OutputIsDeterministicAndTrailersCoverEveryFile) {
  const auto a = hdx::build_library(sample(), {.trailer = true});
  const auto b = hdx::build_library(sample(), {.trailer = true});
  ASSERT_EQ(a.files.size(), b.files.size());
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    SCOPED_TRACE(a.files[i].name);
    EXPECT_EQ(a.files[i].bytes, b.files[i].bytes);
    EXPECT_TRUE(hdx::has_valid_trailer(a.files[i].bytes));
  }
  const auto plain = hdx::build_library(sample());
  // The trailer is added behind the file's own bytes and takes 14 of them.
  EXPECT_EQ(plain.file("man2.ddb").bytes.size() + 14, a.file("man2.ddb").bytes.size());
}

// Reads raw bytes without skipping blanks or changing line ends. A file that cannot be opened
// gives an empty vector.
std::vector<uint8_t> file_bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LibraryWriter, FilesMadeAsTheyAreWrittenEqualTheBuiltOnes) {
  // Without keep_bytes every volume is made while it is written, and the
  // result keeps only the names: the files are those build_library makes.
  const auto dir = std::filesystem::temp_directory_path() / ("hdx-stream-" + std::to_string(::getpid()));
  for (const bool trailer : {false, true}) {
    SCOPED_TRACE(trailer ? "with trailers" : "without trailers");
    // The folder is cleared for each round, so that files left from the round without trailers
    // cannot stand in for missing ones.
    std::filesystem::remove_all(dir);
    const auto built = hdx::build_library(sample(), {.trailer = trailer});
    const auto written = hdx::write_library(sample(), dir, {.trailer = trailer, .keep_bytes = false});
    ASSERT_EQ(written.files.size(), built.files.size());
    for (std::size_t i = 0; i < built.files.size(); ++i) {
      SCOPED_TRACE(built.files[i].name);
      EXPECT_EQ(written.files[i].name, built.files[i].name);
      EXPECT_TRUE(written.files[i].bytes.empty() && written.files[i].logical.empty());
      EXPECT_EQ(file_bytes(dir / built.files[i].name), built.files[i].bytes);
    }
    ASSERT_EQ(written.places.size(), built.places.size());
    // The places are still filled in although the bytes were not kept, so callers can look
    // documents up after writing.
    for (const auto& [name, place] : built.places) EXPECT_EQ(written.place(name).offset, place.offset) << name;
  }
  std::filesystem::remove_all(dir);
}

TEST(LibraryWriter, AVolumeThatFailsWhileWrittenLeavesNoFile) {
  // The second volume's chunk of noise is found only as it is packed, after
  // the configuration and the first volume went to their temporary files.
  auto lib = sample();
  std::string noise;
  // The 9000 printable characters are more than one chunk of 8192. The generator starts from a
  // fixed value, so the failure comes on every run.
  for (unsigned x = 1; noise.size() < 9000; x = x * 1103515245u + 12345u) noise += char(' ' + (x >> 16) % 95);
  lib.domains[0].add_volume(3, "noise.ddb_packed").add_document({.name = "Noise", .raw_text = noise});
  const auto dir = std::filesystem::temp_directory_path() / ("hdx-fail-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  EXPECT_THROW(hdx::write_library(lib, dir, {.keep_bytes = false}), hdx::BuildError);
  // The folder itself may remain, but nothing may be in it, temporary files included.
  EXPECT_FALSE(std::filesystem::exists(dir) && !std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(LibraryWriter, WritesAllFilesOrNone) {
  const auto dir = std::filesystem::temp_directory_path() / ("hdx-write-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // The base name changes only the name of the configuration file; volumes and plain files keep
  // those of the model.
  hdx::write_library(sample(), dir, {.base_name = "zoo"});
  for (const char* f : {"zoo.cfg", "man1.ddb_packed", "man2.ddb", "norvale.usr", "toc.txt", "ch1.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
  // The exact count also shows that no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 6);

  auto bad = sample();
  bad.domains[0].volumes[1].documents[0].links.push_back({"Q", "Nowhere"});
  // This folder lies inside dir, so the one remove_all at the end clears both.
  const auto dir2 = dir / "bad";
  EXPECT_THROW(hdx::write_library(bad, dir2), hdx::BuildError);
  EXPECT_FALSE(std::filesystem::exists(dir2) && !std::filesystem::is_empty(dir2));
  std::filesystem::remove_all(dir);
}

// The spoiler is a plain function pointer, so the lambdas below cannot capture; what they need has
// to be made inside them.
struct BadCase {
  const char* what;
  void (*spoil)(hdx::Library&);
  const char* message;
};

TEST(LibraryWriter, RefusesBadModelsWithAClearMessage) {
  // In sample(), volumes[1].documents holds Help, Animal index and Pick, in that order. Each case
  // breaks a single rule and names a piece of the message it should give, so the check meant must
  // be the one that fires.
  const BadCase cases[] = {
      {"unknown link", [](hdx::Library& l) { l.domains[0].volumes[0].documents[0].links.push_back({"Q", "Nowhere"}); },
       "unknown document \"Nowhere\""},
      {"duplicate name", [](hdx::Library& l) { l.domains[0].volumes[1].add_document({.name = "CATS"}); },
       "duplicate document name \"CATS\""},
      {"57 links",
       [](hdx::Library& l) {
         auto& d = l.domains[0].volumes[1].documents[0];
         // Digit and letter together make 57 different labels, 0A to 9A, then 0B and on to 6F, so
         // the check for labels used twice cannot answer first.
         for (int i = 0; i < 57; ++i) d.links.push_back({std::to_string(i % 10) + char('A' + i / 10), "Cats"});
       },
       "more than 512"},
      {"header past 4096 bytes",
       [](hdx::Library& l) { l.domains[0].volumes[1].documents[0].records.push_back({'X', std::vector<uint8_t>(4100, 7)}); },
       "it must lie in the first 4096 bytes"},
      {"long line", [](hdx::Library& l) { l.domains[0].volumes[1].documents[0].text = "short\n" + std::string(4095, 'x'); },
       "line longer than a text buffer holds"},
      {"not CP437", [](hdx::Library& l) { l.domains[0].volumes[1].documents[0].text = "ok\nsnow \u2603\n"; },
       "line 2: character 6"},
      {"index outline", [](hdx::Library& l) { l.domains[0].volumes[1].documents[1].text = "         x\n"; },
       "level 0"},
      {"selectable line leads nowhere",
       [](hdx::Library& l) { l.domains[0].volumes[1].documents[2].text = "Pick me\n"; }, "leads nowhere"},
      {"index line too long for the Search Buffer",
       [](hdx::Library& l) {
         std::string t;
         // The 200 short entries are fine; only the last line, with its 400 letters, is too long.
         for (int i = 0; i < 200; ++i) t += "- Entry " + std::to_string(i) + " -> Cats\n";
         t += "- " + std::string(400, 'w') + " -> Cats\n";
         l.domains[0].volumes[1].documents[1].text = t;
       },
       "Search Buffer"},
      {"entry missing", [](hdx::Library& l) { l.entry = "Nothing"; }, "entry document \"Nothing\""},
      {"key to nowhere", [](hdx::Library& l) { l.keys.push_back({27, "**Gone"}); }, "unknown document \"**Gone\""},
      {"plain file as link", [](hdx::Library& l) { l.domains[0].volumes[0].documents[1].links.push_back({"P", "@ch1.txt"}); },
       "contents list or a key binding"},
      {"volume twice", [](hdx::Library& l) { l.domains[0].add_volume(1, "other.ddb"); }, "used twice"},
      {"user twin among the outputs", [](hdx::Library& l) { l.plain_files[1].name = "man2.usr"; },
       "would be read in place of volume man2.ddb"},
      {"label twice", [](hdx::Library& l) { l.domains[0].volumes[0].documents[0].links.push_back({"a", "Dogs"}); },
       "label a is used twice"},
      {"path in a file name", [](hdx::Library& l) { l.plain_files[0].name = "../x.txt"; }, "not a plain file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model for each case keeps one case's damage out of the next.
    auto lib = sample();
    c.spoil(lib);
    try {
      hdx::build_library(lib);
      // Reached only if the build accepts the model. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const hdx::BuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(LibraryWriter, ErrorsNameTheSourceFileAndLine) {
  auto lib = sample();
  auto& doc = lib.domains[0].volumes[1].documents[0];
  doc.origin = {"man2/help.hdx", 1};
  doc.body_line = 5;
  doc.text = "fine\n\xE2\x98\x83\n";
  try {
    hdx::build_library(lib);
    FAIL();
  } catch (const hdx::BuildError& e) {
    EXPECT_STREQ(e.what(), "man2/help.hdx:6: character 1 is not valid UTF-8 or has no place in code page 437");
  }
}

}  // namespace
