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

class SearchStorageTest : public ::testing::Test {
 protected:
  SearchStorageTest() : config_(fulltext_test::write(fulltext_test::small_library_and_more(), dir_)) {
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
