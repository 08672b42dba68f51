// The library search over the reader's own reading of a library's files
// gives exactly what hdxbuild's reading of the same folder gives: the same
// documents, users' copies in place of library documents, plain files of
// contents lists, and the same scores and hit lines.
#include <gtest/gtest.h>

#include "fulltext/library_scan.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "reader/library/search_storage.h"
#include "tests/fulltext/search_fixture.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {
namespace {

hdx::Library shelf() {
  hdx::Library lib;
  lib.entry = "Printing";
  lib.keys.push_back({hdx::key_code("F3"), "@contents.lst"});
  lib.add_domain("user", "Printing").add_volume(0, "norvale.ddb");
  auto& help = lib.add_domain("help", "Printing").add_volume(1, "help.ddb_packed");
  help.add_document({.name = "Printing", .text = "[Printing]\n\nPress F5 to print the document.\n"});
  help.add_document({.name = "Manual", .text = "printing printing printing\nopen the file\n"});
  help.add_document({.name = "Notes", .text = "nothing to see\n"});
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "filler words on line " + std::to_string(i) + "\n";
  help.add_document({.name = "Long", .text = long_text + "the last line names a wombat\n"});
  auto& more = lib.add_domain("more", "Files").add_volume(2, "more.ddb");
  more.add_document({.name = "Files", .text = "To open a door, knock.\nThe open file stays open.\n"});
  more.add_document({.name = "Caf\u00e9", .text = "Un caf\u00e9 au lait, printing.\n"});
  lib.user_documents.push_back({.name = "Notes", .text = "zebra stripes\n"});
  lib.user_documents.push_back({.name = "Diary", .text = "my own kumquat, printing\n"});
  lib.plain_files.push_back({.name = "contents.lst", .contents = true, .title = "Plain files",
                             .text = "- Chapter one -> ch1.txt\n"});
  lib.plain_files.push_back({.name = "ch1.txt", .text = "Line one\nA quokka lives here.\n"});
  return lib;
}

class SearchStorageTest : public ::testing::Test {
 protected:
  SearchStorageTest() : config_(fulltext_test::write(shelf(), dir_)) {
    t.pc.files().set_library_dir(dir_.path().string());
    t.reader.library.read_config((dir_.path() / "lumo").string());
  }

  fulltext::SearchResults hdxbuild_scan(const std::string& typed) const {
    const hdx::LibraryFolder folder(config_);
    return fulltext::scan_library(fulltext::StoredLibrary(folder, 4096), fulltext::Query::parse(typed));
  }
  fulltext::SearchResults reader_scan(const std::string& typed) {
    const SearchStorage storage(t.reader.library.config(), t.pc.files());
    return fulltext::scan_library(fulltext::StoredLibrary(storage, 4096), fulltext::Query::parse(typed));
  }

  probe::TempDir dir_{"search-storage"};
  std::filesystem::path config_;
  TestReader t;
};

TEST_F(SearchStorageTest, FindsWhatHdxbuildFinds) {
  // Each query finds something: a title, packed and plain volumes, a users'
  // copy and a users' own document, a plain file, a phrase, a folded accent,
  // a word near the end of a long packed document.
  for (const std::string typed : {"printing", "zebra", "kumquat", "quokka", "chapter", "\"open file\"", "cafe",
                                  "wombat", "open"}) {
    const auto expected = hdxbuild_scan(typed);
    EXPECT_GT(expected.matched, 0u) << typed;
    EXPECT_EQ(fulltext_test::describe(reader_scan(typed)), fulltext_test::describe(expected)) << typed;
  }
}

TEST_F(SearchStorageTest, TheUsersCopyStandsInForItsDocument) {
  const auto r = reader_scan("zebra");
  ASSERT_EQ(r.hits.size(), 1u);
  EXPECT_TRUE(r.hits[0].user_copy);
  EXPECT_EQ(r.hits[0].key.volume, 1) << "opened as the library's document, which shows the copy";
  EXPECT_EQ(reader_scan("nothing").matched, 0u) << "the library's text is not searched beside the copy";
}

}  // namespace
}  // namespace lumo::testing
