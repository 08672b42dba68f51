// hdxbuild import info: a split, compressed manual with a menu, cross
// references, an anchor and an index, and a dir file, imported and read in
// lumo; and every Info manual of this machine.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hdx/library.h"
#include "platform/key_codes.h"
#include "tests/hdxbuild/hdxbuild_run.h"
#include "tests/hdxbuild/imported_library_walk.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

// Looked up by name through the library's own key table, so the tests press the codes that the key
// names stand for.
const KeyCode kAltN = hdx::key_code("Alt-N"), kAltP = hdx::key_code("Alt-P"), kAltU = hdx::key_code("Alt-U");

// The fixture's stand-ins made bytes: ^_ 0x1F, ^? 0x7F, ^@ 0x00, ^H 0x08.
std::string fixture_bytes(const std::string& name) {
  // Opened in binary, so that no line end is changed on the way in.
  std::ifstream in(std::string(IMPORT_FIXTURES) + "/import_info_fixture/" + name, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::pair<const char*, char> stand_ins[] = {{"^_", '\x1F'}, {"^?", '\x7F'}, {"^@", '\0'}, {"^H", '\b'}};
  for (const auto& [from, to] : stand_ins)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, 2, 1, to);
  return s;
}

// Sets up a folder like a system's Info folder: one manual in three gzip files and a dir file that
// is not compressed.
class ImportInfo : public ImportedLibraryWalk {
 protected:
  ImportInfo() {
    fs::create_directories(folder);
    for (const char* part : {"garden.info", "garden.info-1", "garden.info-2"}) {
      const std::string bytes = fixture_bytes(part);
      // The parts get .gz added to their names, while the manual's own list of parts comes from
      // the fixture as it is.
      gzFile out = gzopen((folder / (std::string(part) + ".gz")).c_str(), "wb");
      gzwrite(out, bytes.data(), unsigned(bytes.size()));
      gzclose(out);
    }
    std::ofstream(folder / "dir", std::ios::binary) << fixture_bytes("dir");
  }
  ~ImportInfo() override { fs::remove_all(folder); }

  // Kept out of the constructor, so a test can decide when the import runs.
  void start() { import_and_start("import info " + folder.string(), "info"); }
  // A failed ASSERT in a helper leaves only the helper, not the test that called it.
  void open_garden() {
    start();
    // Labels are read from the screen and not fixed here, so the tests do not depend on which
    // letter an entry was given.
    type(label_before("Garden"));
    ASSERT_TRUE(screen_has("(garden)Top")) << screen();
  }

  const fs::path folder = fs::temp_directory_path() / ("lumo-info-" + std::to_string(::getpid()));
};

TEST_F(ImportInfo, DirIsTheEntryAndMenusLeadToNodes) {
  start();
  // The three files are the parts of the garden manual; the dir file is not counted among them.
  EXPECT_NE(output.find("imported 1 Info manuals (3 files)"), std::string::npos) << output;
  EXPECT_NE(output.find("4 nodes"), std::string::npos) << output;
  EXPECT_TRUE(screen_has("Info: the directory of manuals")) << screen();
  // The line is kept as text without a label in front, because its manual is not in the folder.
  EXPECT_TRUE(screen_has("* Pests                 A manual that is not here.")) << "no manual, no link\n" << screen();
  EXPECT_TRUE(screen_has("Indexes\n<C> (garden) Garden Index")) << "every index node is listed\n" << screen();
  type(label_before("Garden"));
  EXPECT_TRUE(screen_has("(garden)Top")) << screen();
  EXPECT_TRUE(
      screen_has("<A> Planting           Putting plants in the ground.\n<B> Water              How much and when."))
      << screen();
  type(label_before("Water"));
  EXPECT_TRUE(screen_has("(garden)Watering")) << screen();
  // Brackets and backslashes are markup in a library's text, so this line shows that the import
  // has escaped them.
  EXPECT_TRUE(screen_has("Water in the morning [not at noon] \\ and never at night.")) << screen();
}

// Walks Top, Planting, Watering, back to Planting, up to Top and up once more to the directory.
TEST_F(ImportInfo, NextPrevAndUpAreKeys) {
  open_garden();
  // Top shows no Alt-P, and its Up leads out of the manual to the dir page.
  EXPECT_TRUE(screen_has("Alt-N  Next: Planting   Alt-U  Up: (dir)")) << screen();
  press({kAltN});
  EXPECT_TRUE(screen_has("(garden)Planting")) << screen();
  press({kAltN});
  EXPECT_TRUE(screen_has("(garden)Watering")) << screen();
  press({kAltP});
  EXPECT_TRUE(screen_has("(garden)Planting")) << screen();
  press({kAltU});
  EXPECT_TRUE(screen_has("(garden)Top")) << screen();
  press({kAltU});
  EXPECT_TRUE(screen_has("Info: the directory of manuals")) << screen();
  press({key::F1});
  EXPECT_TRUE(screen_has("Alt-N                             the next node")) << screen();
}

// Follows one reference to a node and one to an anchor; both end in Watering.
TEST_F(ImportInfo, CrossReferencesAndAnchorsAreLinks) {
  open_garden();
  type(label_before("Planting"));
  ASSERT_TRUE(screen_has("(garden)Planting")) << screen();
  EXPECT_TRUE(screen_has("See <A>Watering, for the care")) << screen();
  // The reference itself carries the label, so its letter is typed directly.
  type("A");
  EXPECT_TRUE(screen_has("(garden)Watering")) << screen();
  EXPECT_TRUE(screen_has("Read about pests in (pests)Top, a manual")) << "a manual not imported stays text\n"
                                                                      << screen();
  press({key::F6});
  type(label_before("deep watering"));  // an anchor of the node Watering
  // An anchor has no page of its own: the link opens the node that holds it.
  EXPECT_TRUE(screen_has("(garden)Watering")) << screen();
}

TEST_F(ImportInfo, IndexNodesAreIndexes) {
  open_garden();
  type(label_before("Garden Index"));
  ASSERT_TRUE(t.reader.document.is_index()) << screen();
  // F7 starts a search, the letters are the term, and Enter runs it. "morn" is part of a word, so
  // a partial match is enough.
  press({key::F7, 'm', 'o', 'r', 'n', key::Enter});
  EXPECT_TRUE(screen_has("Index Search Buffer")) << screen();
  EXPECT_TRUE(screen_has("morning watering")) << screen();
  EXPECT_FALSE(screen_has("bulbs")) << screen();
  // End moves to the last line of the results and Enter follows it.
  press({key::End, key::Enter});
  EXPECT_TRUE(screen_has("Water in the morning")) << screen();
}

// The combined index needs the manual's name above its entries, since one word may occur in
// several manuals.
TEST_F(ImportInfo, OneIndexHoldsTheEntriesOfEveryManual) {
  start();
  type(label_before("Index: every index entry"));
  ASSERT_TRUE(t.reader.document.is_index()) << screen();
  press({key::F7, 'd', 'e', 'e', 'p', key::Enter});
  EXPECT_TRUE(screen_has("    (garden)\n         watering, deep")) << "the entry below its manual\n" << screen();
  // The entry found leads to the node that the manual's own index names for it.
  press({key::End, key::Enter});
  EXPECT_TRUE(screen_has("(garden)Planting")) << screen();
}

// Every Info manual in /usr/share/info, with the dir file as the entry: the
// coreutils manual's menu reaches `ls invocation`.
class ImportInfoCorpus : public ImportedLibraryWalk {};

TEST_F(ImportInfoCorpus, CoreutilsMenuReachesLsInvocation) {
  // Skips when the machine lacks the files, as this test reads the installed manual and not a
  // fixture.
  if (!fs::exists("/usr/share/info/coreutils.info.gz") || !fs::exists("/usr/share/info/dir"))
    GTEST_SKIP() << "/usr/share/info lacks the coreutils manual or the dir file: install the packages of "
                    "scripts/install-deps.sh (coreutils with its Info manual, info)";
  import_and_start("import info", "info");
  EXPECT_NE(output.find("imported "), std::string::npos) << output;
  type(label_before("Coreutils"));
  ASSERT_TRUE(screen_has("(coreutils)Top")) << screen();
  // The entry may be some screens down. label_before gives an empty string until it is in view,
  // and the limit of 40 pages ends the loop if it never is.
  for (int page = 0; page < 40 && label_before("Directory listing").empty(); ++page) press({key::PgDn});
  type(label_before("Directory listing"));
  ASSERT_TRUE(screen_has("(coreutils)Directory listing")) << screen();
  type(label_before("ls invocation"));
  EXPECT_TRUE(screen_has("(coreutils)ls invocation")) << screen();
  EXPECT_TRUE(screen_has("'ls': List directory contents")) << screen();

  // The library turns back into sources that build again.
  const std::string sources = (dir.path() / "sources").string();
  // The folder written by extract is the input of check, so a failed extract must stop the test
  // here.
  const probe::Outcome extracted = probe::run_hdxbuild("extract " + (dir.path() / "info.cfg").string() + " -o " + sources);
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  const probe::Outcome checked = probe::run_hdxbuild("check " + sources);
  EXPECT_EQ(checked.status, 0) << checked.output;
}

}  // namespace
}  // namespace lumo::testing
