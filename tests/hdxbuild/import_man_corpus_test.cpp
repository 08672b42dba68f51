// Every English manual page of this machine imported, the library read back
// and checked as hdxbuild checks sources, then walked in lumo: F7 grep in
// the whole index finds grep(1), Enter opens it, a SEE ALSO link opens its
// page and F6 comes back. Skipped where the pages are not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "import/man_child.h"
#include "import/man_pages.h"
#include "tests/support/reader_walk.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kImportTime = std::chrono::minutes(30);  // ~20,000 pages on two cores

bool grep_page_installed() {
  const auto set = hdx::find_man_pages({.folders = hdx::manual_path(), .sections = {"1"}});
  for (const auto& p : set.pages)
    if (p.title() == "grep(1)") return true;
  return false;
}

hdx::ChildResult hdxbuild(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {HDXBUILD_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return hdx::run_child(argv, {}, kImportTime);
}

TEST(ImportManCorpus, EveryEnglishPageOfThisMachine) {
  if (!hdx::run_child({"man", "--version"}, {}, std::chrono::seconds(20)).started || !grep_page_installed())
    GTEST_SKIP() << "the manual pages are not installed (grep(1) not found on the manual path): "
                    "scripts/install-deps.sh installs man-db and manpages";
  TempDir work{false};
  const fs::path lib = work.path() / "man";
  const auto imported = hdxbuild({"import", "man", "-o", lib.string()});
  ASSERT_EQ(imported.exit_status, 0) << imported.out << imported.err.substr(0, 2000);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(imported.out, m, std::regex("([0-9]+) pages, ([0-9]+) names, ([0-9]+) links")))
      << imported.out;
  EXPECT_GT(std::stoul(m[1]), 1000u) << imported.out;
  EXPECT_GE(std::stoul(m[2]), std::stoul(m[1])) << "every page has a name at least";
  EXPECT_GT(std::stoul(m[3]), 1000u) << imported.out;

  // Read back every document and check the sources they make, as for a
  // library written by hand.
  const fs::path sources = work.path() / "sources";
  const auto extracted = hdxbuild({"extract", (lib / "man.cfg").string(), "-o", sources.string()});
  ASSERT_EQ(extracted.exit_status, 0) << extracted.out << extracted.err.substr(0, 2000);
  const auto checked = hdxbuild({"check", sources.string()});
  EXPECT_EQ(checked.exit_status, 0) << checked.out << checked.err.substr(0, 2000);

  ReaderWalk w;
  w.start_in(lib, Options{.base_name = "man"});
  ASSERT_EQ(w.title(), " Manual pages") << w.screen();
  w.type("a");
  ASSERT_EQ(w.title(), " All manual pages") << w.screen();
  w.search("grep");
  ASSERT_NE(w.row_with("Index Search Buffer"), -1) << w.screen();
  const int hit = w.row_with(" grep(1) - ");
  ASSERT_GT(hit, 0) << w.screen();
  ASSERT_TRUE(w.select_row(hit)) << w.screen();
  w.press({key::Enter});
  ASSERT_EQ(w.title().substr(0, 7), "GREP(1)") << w.screen();

  // Page down to SEE ALSO and follow the first link below it.
  const std::regex mark_re("<([A-Z0-9]{1,2})>([A-Za-z0-9_.:+-]+)\\(([0-9a-z]+)\\)");
  std::smatch mark;
  std::string refs;
  int refs_row = -1;
  bool found = false;
  for (int i = 0; i < 80 && !found; ++i) {
    const int see_also = w.row_with(" SEE ALSO");
    for (int r = see_also + 1; see_also >= 0 && r < 24 && !found; ++r) {
      refs = w.row(r);
      refs_row = r;
      found = std::regex_search(refs, mark, mark_re);
    }
    if (!found) w.press({key::PgDn});
  }
  ASSERT_TRUE(found) << "no link below SEE ALSO in grep(1):\n" << w.screen();
  const std::string label = mark[1], name = mark[2];
  w.type(label);
  std::string upper;
  for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(w.title().find(upper), std::string::npos) << label << " -> " << name << "\n" << w.screen();
  w.press({key::F6});
  EXPECT_EQ(w.row(refs_row), refs) << "back where it was left:\n" << w.screen();
  w.press({key::Home});
  EXPECT_EQ(w.title().substr(0, 7), "GREP(1)") << w.screen();
}

}  // namespace
}  // namespace lumo::testing
