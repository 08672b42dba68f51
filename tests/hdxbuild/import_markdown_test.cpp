// hdxbuild import markdown: the fixture folder (nested folders, a README,
// relative links, a link to a heading, a table, a code block) imported and
// read in lumo.
#include <gtest/gtest.h>

#include "hdx/library.h"
#include "platform/key_codes.h"
#include "tests/hdxbuild/imported_library_walk.h"

namespace lumo::testing {
namespace {

class ImportMarkdown : public ImportedLibraryWalk {
 protected:
  void start() {
    // This start() hides the inherited one that takes arguments. import_and_start still reaches
    // that one, because it looks the name up in its own class. The second argument is the base
    // name lumo is started on.
    import_and_start(std::string("import markdown ") + IMPORT_FIXTURES + "/import_markdown_fixture", "markdown");
  }
};

TEST_F(ImportMarkdown, FoldersAreMenusWithTheirReadme) {
  start();
  EXPECT_NE(output.find("imported 3 Markdown files in 3 folders"), std::string::npos) << output;
  // The one link counted is ../missing.md, which the last check of this test expects to find still
  // shown as text.
  EXPECT_NE(output.find("1 links to missing files or headings"), std::string::npos) << output;
  EXPECT_TRUE(screen_has("guide/")) << screen();
  EXPECT_TRUE(screen_has("Garden notes")) << "the README is the menu's text\n" << screen();
  EXPECT_TRUE(screen_has("https://example.org/garden; see also the seed catalogue")) << screen();
  EXPECT_TRUE(screen_has("(https://example.org/seeds)")) << "an address shows after its text\n" << screen();
  EXPECT_TRUE(screen_has("A sketch of the beds")) << "an image shows its alt text\n" << screen();
  // Labels are read off the screen of the moment, so the steps must follow the path in order:
  // guide/, then advanced/, then pests.md.
  type(label_before("guide/"));
  type(label_before("advanced/"));
  type(label_before("pests.md"));
  EXPECT_TRUE(screen_has("Slugs come out at night.")) << screen();
  EXPECT_TRUE(screen_has("or to a missing\npage (../missing.md).")) << "a link to a missing file stays text\n"
                                                                    << screen();
}

TEST_F(ImportMarkdown, RelativeLinksAndHeadingLinksOpenTheirFile) {
  start();
  type(label_before("planting guide"));
  EXPECT_TRUE(screen_has("Planting guide")) << screen();
  EXPECT_TRUE(screen_has("Plant  bulbs  in autumn")) << "strong and emphasis are highlighted\n" << screen();
  type(label_before("pests"));
  ASSERT_TRUE(screen_has("Slugs come out at night.")) << screen();
  type(label_before("watering"));  // ../planting.md#watering-by-hand-1
  EXPECT_TRUE(screen_has("Water in the morning.")) << screen();
  // F6 goes back to pests.md, which lies two folders deep, so its link needs ../../ to reach the
  // top.
  press({key::F6});
  type(label_before("top"));  // ../../README.md: the top folder's menu
  EXPECT_TRUE(screen_has("Garden notes")) << screen();
}

TEST_F(ImportMarkdown, TablesAndCodeKeepTheirLines) {
  start();
  type(label_before("planting guide"));
  // The first column is six wide for Tomato, so Plant gets one blank of padding. One more blank
  // before the bar makes the seven dashes of the rule; the last column has one blank and the four
  // letters of full, hence five dashes.
  EXPECT_TRUE(screen_has("Plant  | Water  | Sun\n-------+--------+-----\nTomato | daily  | full")) << screen();
  EXPECT_TRUE(screen_has("    # a code block keeps its lines [exactly]")) << screen();
  // Twelve blanks are four of code indent and a tab to column 8. The word tab fills three columns,
  // so five blanks reach the next stop.
  EXPECT_TRUE(screen_has("            tab     stops")) << screen();
  EXPECT_TRUE(screen_has("2. Put the plant in.\n   * Press the soil.")) << screen();
  press({key::End});
  EXPECT_TRUE(screen_has("> A quote from an old gardener.")) << screen();
}

TEST_F(ImportMarkdown, TheIndexFindsEveryHeadingByFile) {
  start();
  type(label_before("Index of every heading"));
  // The F7 search below needs an index on the screen, so the test stops here if another document
  // opened.
  ASSERT_TRUE(t.reader.document.is_index()) << screen();
  press({key::F7, 'w', 'a', 't', 'e', 'r', 'i', 'n', 'g', key::Enter});
  EXPECT_TRUE(screen_has("Index Search Buffer")) << screen();
  EXPECT_TRUE(screen_has("guide/planting.md")) << screen();
  EXPECT_TRUE(screen_has("Watering by hand")) << screen();
  EXPECT_FALSE(screen_has("Pests")) << screen();
  // End goes to the last match and Enter follows it to the text under that heading.
  press({key::End, key::Enter});
  EXPECT_TRUE(screen_has("Water in the morning.")) << screen();
}

}  // namespace
}  // namespace lumo::testing
