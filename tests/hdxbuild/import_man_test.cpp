// `hdxbuild import man` on a small set of pages written here, run through
// the system's formatter, then read in lumo: the index finds a page by a
// name it shares, Enter opens it, its link opens the page it refers to and
// F6 comes back.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/man_child.h"
#include "tests/support/reader_walk.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

// finder has two names in NAME and a third through a link; it refers to an
// installed page (sorter), a missing one (nowhere) and one of section 5.
const char* const kFinder =
    ".TH FINDER 1 2026 test \"Test Commands\"\n"
    ".SH NAME\nfinder, lookup \\- find words in files\n"
    ".SH SYNOPSIS\n.B finder\n.I pattern file\n"
    ".SH DESCRIPTION\n.B finder\nprints the lines of\n.I file\nthat hold \\(lqpattern\\(rq.\n"
    ".SH SEE ALSO\n.BR sorter (1),\n.BR nowhere (1),\n.BR files (5)\n";
const char* const kSorter =
    ".TH SORTER 1 2026 test \"Test Commands\"\n.SH NAME\nsorter \\- sort lines\n"
    ".SH DESCRIPTION\nSorts what\n.BR finder (1)\nfinds.\n";
const char* const kFiles = ".TH FILES 5 2026 test\n.SH NAME\nfiles \\- where things are\n.SH DESCRIPTION\nHere.\n";

bool have_man() {
  const auto r = hdx::run_child({"man", "--version"}, {}, std::chrono::seconds(20));
  return r.started && r.exit_status == 0;
}

class ImportMan : public ::testing::Test, public ReaderWalk {
 protected:
  void SetUp() override {
    if (!have_man()) GTEST_SKIP() << "man (man-db) is not installed: scripts/install-deps.sh installs it";
    const fs::path pages = work.path() / "pages";
    work.write("pages/man1/finder.1", kFinder);
    work.write("pages/man1/sorter.1", kSorter);
    work.write("pages/man5/files.5", kFiles);
    work.write("pages/man1/empty.1", "");
    fs::create_symlink("finder.1", pages / "man1" / "seek.1");
    fs::create_symlink("gone.1", pages / "man1" / "dangling.1");
    result = hdx::run_child({HDXBUILD_PATH, "import", "man", "-o", (work.path() / "lib").string()},
                            {{"MANPATH", pages.string()}}, std::chrono::seconds(120));
  }

  TempDir work{false};
  hdx::ChildResult result;
};

TEST_F(ImportMan, ReportsCountsAndNamesThePagesLeftOut) {
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("3 pages, 5 names, 3 links, 2 skipped"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("empty.1: skipped"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("dangling.1"), std::string::npos) << result.err;
  for (const char* f : {"man.cfg", "contents.ddb_packed", "man1.ddb_packed", "man5.ddb_packed"})
    EXPECT_TRUE(fs::exists(work.path() / "lib" / f)) << f;

  const auto nowhere = hdx::run_child({HDXBUILD_PATH, "import", "man"}, {{"MANPATH", (work.path() / "pages").string()}},
                                      std::chrono::seconds(60));
  EXPECT_EQ(nowhere.exit_status, 1);
  EXPECT_NE(nowhere.err.find("-o FOLDER or --install"), std::string::npos) << nowhere.err;
  const auto empty = hdx::run_child({HDXBUILD_PATH, "import", "man", "-o", (work.path() / "none").string()},
                                    {{"MANPATH", (work.path() / "lib").string()}}, std::chrono::seconds(60));
  EXPECT_EQ(empty.exit_status, 1);
  EXPECT_NE(empty.err.find("no manual pages found in"), std::string::npos) << empty.err;
  EXPECT_FALSE(fs::exists(work.path() / "none"));

  work.write("only-empty/man1/empty.1", "");
  const auto failed = hdx::run_child({HDXBUILD_PATH, "import", "man", "-o", (work.path() / "none").string()},
                                     {{"MANPATH", (work.path() / "only-empty").string()}}, std::chrono::seconds(60));
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_NE(failed.err.find("not one page could be rendered"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(work.path() / "none"));
}

TEST_F(ImportMan, TheIndexFindsAPageAndItsLinksLeadOnAndBack) {
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
  start_in(work.path() / "lib", Options{.base_name = "man"});
  ASSERT_EQ(title(), " Manual pages");
  press({key::F1});
  EXPECT_EQ(title(), " Reading the manual pages") << "F1 shows the library's own help";
  press({key::F6});
  ASSERT_EQ(title(), " Manual pages");
  type("1");
  ASSERT_EQ(title(), " Section 1: User commands");
  EXPECT_GE(row_with("seek(1) - find words in files"), 0) << "the link's name is listed";
  search("lookup");
  ASSERT_NE(row_with("Index Search Buffer"), -1) << screen();
  const int hit = row_with("lookup(1) - find words in files");
  ASSERT_GT(hit, 0) << screen();
  EXPECT_EQ(row_with("sorter(1)"), -1) << "only the entries that hold the pattern";
  press({key::End, key::Enter});
  ASSERT_EQ(title().substr(0, 9), "FINDER(1)") << screen();

  // Bold and underline are highlighted, in the columns of the rendering.
  const int synopsis = row_with("finder pattern file");
  ASSERT_GT(synopsis, 0) << screen();
  const std::string line = row(synopsis);
  const auto col = static_cast<int>(line.find("finder"));
  EXPECT_EQ(col, 7) << line;
  EXPECT_NE(t.pc.attr_at(synopsis, col), t.pc.attr_at(synopsis, 1)) << "bold is highlighted";
  EXPECT_NE(t.pc.attr_at(synopsis, col + 7), t.pc.attr_at(synopsis, 1)) << "underline is highlighted";
  EXPECT_NE(row_with("\"pattern\""), -1) << "curly quotes folded";

  // SEE ALSO: marks before the installed pages, none before the missing one.
  const int see_also = row_with("sorter(1)");
  ASSERT_GT(see_also, 0) << screen();
  const std::string refs = row(see_also);
  EXPECT_NE(refs.find("<A>sorter(1)"), std::string::npos) << refs;
  EXPECT_NE(refs.find("<B>files(5)"), std::string::npos) << refs;
  EXPECT_NE(refs.find(" nowhere(1)"), std::string::npos) << refs;
  EXPECT_EQ(refs.find(">nowhere"), std::string::npos) << refs;

  type("a");
  ASSERT_EQ(title().substr(0, 9), "SORTER(1)") << screen();
  EXPECT_NE(row_with("<A>finder(1)"), -1) << "the reference back is a link too";
  press({key::F6});
  EXPECT_EQ(title().substr(0, 9), "FINDER(1)");
  // A page with links is a menu to the reader: Esc climbs back through the
  // pages left, then the index (not a menu) to the menu of sections.
  press({key::Esc});
  EXPECT_EQ(title().substr(0, 9), "SORTER(1)");
  press({key::Esc});
  EXPECT_EQ(title().substr(0, 9), "FINDER(1)");
  press({key::Esc});
  EXPECT_EQ(title(), " Manual pages");
}

}  // namespace
}  // namespace lumo::testing
