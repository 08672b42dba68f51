// "/" on libraries written by hdx_writer: what each kind of pattern finds,
// the count on the message line, the marks in the window, stepping and
// wrapping, going back with Esc, and the line cursor of an index.
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// A fixed header line, then 60 lines; the lines of interest among fillers.
std::string sample_text() {
  std::string text = "[Title needle]\n";
  for (int i = 1; i <= 60; ++i) {
    if (i == 5)
      text += "a Needle here\n";
    else if (i == 30)
      text += "two: needle and NEEDLE\n";
    else if (i == 50)
      text += "caf\xC3\xA9 and \xC3\xA9t\xC3\xA9\n";
    else if (i == 55)
      text += "version 42 of 7\n";
    else
      text += "filler line " + std::to_string(i) + "\n";
  }
  return text;
}

class IncrementalSearchTest : public Scenario {
 protected:
  void SetUp() override {
    write(one_volume({{.name = "Doc", .text = sample_text()}}, "Doc"));
    start();
  }
  // The keys of "/" and a pattern (Ctrl-R first for a regular expression).
  static std::vector<KeyCode> slash(std::string_view pattern, bool regex = false) {
    std::vector<KeyCode> k{'/'};
    if (regex) k.push_back(key::CtrlR);
    // Going through unsigned char keeps a byte above 0x7F from turning into a negative value where
    // char is signed.
    for (char c : pattern) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    return k;
  }
  // Every run of marked cells of a window row: "2-7 16-21".
  std::string marks(int screen_row) const {
    // A row that row_showing did not find arrives as -1; the text makes the comparison fail
    // readably instead of reading a cell off the screen.
    if (screen_row < 0) return "(not shown)";
    std::string out;
    for (int col = 0; col < kScreenCols; ++col) {
      if (t.pc.attr_at(screen_row, col) != kCursorSelect) continue;
      // The inner loop leaves col on the last marked cell of the run. The outer ++col then goes to
      // the cell after it, which is unmarked or past the edge, so no run is counted twice.
      const int first = col;
      while (col + 1 < kScreenCols && t.pc.attr_at(screen_row, col + 1) == kCursorSelect) ++col;
      out += (out.empty() ? "" : " ") + std::to_string(first) + "-" + std::to_string(col);
    }
    return out;
  }
  // The whole row must equal the text, not just contain it. Row 24, the message line, is left out,
  // so a pattern echoed in the prompt cannot be taken for a match.
  int row_showing(std::string_view text) const {
    for (int r = 0; r < 24; ++r)
      if (row(r) == text) return r;
    return -1;
  }
};

// One search, checked twice: with the prompt still open, and again after Enter has closed it.
struct PatternCase {
  const char* name;
  std::string pattern;
  bool regex;
  std::vector<KeyCode> more;     // after the pattern, still in the prompt
  std::string prompt_message;    // while the prompt is open
  std::string line;              // the row that shows the match ("" : none)
  std::string marked;            // its marked cells
  std::string after_enter;       // the message once Enter closes the prompt
};

const PatternCase kPatternCases[] = {
    {"Literal", "needle", false, {}, "/needle  match 2 of 4", "a Needle here", "2-7", "match 2 of 4"},
    {"CapitalsFold", "NEEDLE", false, {}, "/NEEDLE  match 2 of 4", "a Needle here", "2-7", "match 2 of 4"},
    {"AccentsFold", "cafe", false, {}, "/cafe  match 1 of 1", "caf\x82 and \x82t\x82", "0-3", "match 1 of 1"},
    {"AccentedStart", "ete", false, {}, "/ete  match 1 of 1", "caf\x82 and \x82t\x82", "9-11", "match 1 of 1"},
    {"Regex", "ne+dle", true, {}, "Regex /ne+dle  match 2 of 4", "a Needle here", "2-7", "match 2 of 4"},
    {"RegexClass", "[0-9]+ of", true, {}, "Regex /[0-9]+ of  match 1 of 1", "version 42 of 7", "8-12",
     "match 1 of 1"},
    {"BadRegex", "a(b", true, {}, "Regex /a(b  missing ): a(b", "", "", "Bad regular expression: missing ): a(b"},
    {"NoMatch", "zebra", false, {}, "/zebra  Not found.", "", "", "Not found."},
    {"BackspaceWidens", "needlex", false, {key::Backspace}, "/needle  match 2 of 4", "a Needle here", "2-7",
     "match 2 of 4"},
    {"NextInPrompt", "needle", false, {key::CtrlN}, "/needle  match 3 of 4", "two: needle and NEEDLE", "5-10 16-21",
     "match 3 of 4"},
    {"WrapAtTheEnd", "needle", false, {key::CtrlN, key::CtrlN, key::CtrlN},
     "/needle  match 1 of 4, wrapped to the top", " Title needle", "7-12", "match 1 of 4"},
    {"WrapAtTheStart", "needle", false, {key::CtrlP, key::CtrlP},
     "/needle  match 4 of 4, wrapped to the end", "two: needle and NEEDLE", "5-10 16-21", "match 4 of 4"},
    {"HeaderLine", "title", false, {}, "/title  match 1 of 1", " Title needle", "1-5", "match 1 of 1"},
    {"RegexToggledOff", "ne+dle", true, {key::CtrlR}, "/ne+dle  Not found.", "", "", "Not found."},
};

class PatternTable : public IncrementalSearchTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTable, FindsCountsAndMarks) {
  const PatternCase& c = GetParam();
  std::vector<KeyCode> keys = slash(c.pattern, c.regex);
  keys.insert(keys.end(), c.more.begin(), c.more.end());
  press(keys);
  EXPECT_EQ(message(), c.prompt_message);
  if (c.line.empty()) {
    // Row 0 is the fixed header, so the first filler line on row 1 means the window has not
    // scrolled.
    EXPECT_EQ(row(1), "filler line 1") << "the window stays where the search began";
    EXPECT_TRUE(cursor_rows().empty());
  } else {
    const int r = row_showing(c.line);
    ASSERT_GE(r, 0) << "the match is shown";
    EXPECT_EQ(marks(r), c.marked);
  }
  // A run ends when its keys are used up: the prompt is typed again, from
  // the same place, and closed.
  press({key::Home});
  // Home has gone back to the top, so the second run counts its matches from the same start as the
  // first.
  keys.push_back(key::Enter);
  press(keys);
  EXPECT_EQ(message(), c.after_enter);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTable, ::testing::ValuesIn(kPatternCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(IncrementalSearchTest, EveryShownMatchIsMarked) {
  // Neighbouring matches read as one run: the two e's of "Needle" in columns 3 and 4 give "3-4".
  press(slash("e"));
  // Both rows hold several matches; the header's too.
  EXPECT_EQ(marks(row_showing("a Needle here")), "3-4 7-7 10-10 12-12");
  EXPECT_EQ(marks(0), "5-5 8-9 12-12");
}

TEST_F(IncrementalSearchTest, EscGoesBackToWhereTheSearchBegan) {
  // Starting a page down tells going back to the start of the search apart from going to the top
  // of the document.
  press({key::PgDn});
  const std::string top = row(1);
  press(slash("cafe"));
  ASSERT_NE(row(1), top) << "the window moved to the match";
  // Brings the window back to the page noted in top, so that the second search, the one ended by
  // Esc, begins there.
  press({key::Home, key::PgDn});
  std::vector<KeyCode> keys = slash("cafe");
  keys.push_back(key::Esc);
  press(keys);
  EXPECT_EQ(message(), "Search cancelled.");
  EXPECT_EQ(row(1), top);
  EXPECT_TRUE(cursor_rows().empty()) << "no marks are left";
}

TEST_F(IncrementalSearchTest, CtrlNAndCtrlPAfterThePromptUseTheLastPattern) {
  press({key::CtrlN});
  EXPECT_EQ(message(), "No search pattern specified.");
  std::vector<KeyCode> keys = slash("needle");
  // The prompt stops at match 2, Enter keeps it, and Ctrl-N goes on to match 3.
  keys.insert(keys.end(), {key::Enter, key::CtrlN});
  press(keys);
  EXPECT_EQ(message(), "match 3 of 4");
  // Only the header's match and the two of the new line are marked: the
  // window moved, and the marks of the match before went with it.
  const std::vector<int> marked = {0, row_showing("two: needle and NEEDLE")};
  EXPECT_EQ(cursor_rows(), marked);
  // Match 4 is on the same line as match 3, so this step changes the count but needs no new row.
  press({key::CtrlN});
  EXPECT_EQ(message(), "match 4 of 4");
  press({key::CtrlN});
  EXPECT_EQ(message(), "match 1 of 4, wrapped to the top");
  press({key::CtrlP});
  EXPECT_EQ(message(), "match 4 of 4, wrapped to the end");
  press({key::CtrlP});
  EXPECT_EQ(message(), "match 3 of 4");
  // Enter alone in the prompt goes on with the last pattern.
  press({'/', key::Enter});
  EXPECT_EQ(message(), "match 4 of 4");
}

TEST_F(IncrementalSearchTest, AMatchFarDownMovesTheWindow) {
  press(slash("version"));
  const int r = row_showing("version 42 of 7");
  ASSERT_GE(r, 0);
  EXPECT_EQ(marks(r), "0-6");
  EXPECT_EQ(row(0), " Title needle") << "the header stays fixed";
}

class IncrementalSearchIndex : public Scenario {};

TEST_F(IncrementalSearchIndex, TheLineCursorFollowsTheMatch) {
  write(one_volume({{.name = "Index",
                       .kind = Kind::Index,
                       .text = "[Animal index]\n"
                               "- Animals\n"
                               "  - Cats -> Cats\n"
                               "  - Dogs -> Dogs\n"
                               "    - Breeds -> Breeds\n"},
                      {.name = "Cats", .text = "Cats purr.\n"},
                      {.name = "Dogs", .text = "Dogs bark.\n"},
                      {.name = "Breeds", .text = "Many breeds.\n"}},
                     "Index"));
  start({'/', 'b', 'r', 'e', 'e', 'd'});
  // Reads the document line at the selected position, so the checks see which entry the cursor is
  // on, not just where the window is.
  const auto selected = [&] {
    const auto line = t.reader.document.line_at(t.reader.viewer.select_pos());
    return std::string(line.begin(), line.end());
  };
  EXPECT_NE(selected().find("Breeds"), std::string::npos);
  press({key::Home, '/', 'd', 'o', 'g'});
  EXPECT_NE(selected().find("Dogs"), std::string::npos);
  // The first Enter only closes the prompt; the second acts on the selected entry.
  press({key::Home, '/', 'd', 'o', 'g', key::Enter, key::Enter});
  EXPECT_EQ(row(0), "Dogs bark.") << "Enter opens the entry the cursor followed to";

  // The Search Buffer is searched as any index is.
  press({key::F6, key::F7, 'a', 'n', 'i', 'm', 'a', 'l', 's', key::Enter});
  // Makes sure the F7 search has left the reader in a document held in memory, so that the next
  // "/" runs on the Search Buffer and not on the index file.
  ASSERT_EQ(t.reader.document.current().ref.kind(), kDocidMemory);
  press({'/', 'b', 'r', 'e', 'e', 'd'});
  // One match, although the entry was written as "Breeds -> Breeds": the link's target name is not
  // counted.
  EXPECT_EQ(message(), "/breed  match 1 of 1");
  EXPECT_NE(selected().find("Breeds"), std::string::npos);
}

}  // namespace
}  // namespace lumo::testing

namespace lumo::testing {
namespace {

class IncrementalSearchMenu : public Scenario {};

TEST_F(IncrementalSearchMenu, TheLinkCursorMovesWithTheWindowAndComesBackWithEsc) {
  // Forty lines between the two links put <B> on row 41, outside the first window, so finding
  // "zebra" must scroll and select another link.
  const std::string text = "<A> first\n" + numbered_lines(40, "More") + "<B> second zebra\n" + numbered_lines(10, "Tail");
  write(one_volume({{.name = "Menu", .kind = hdx::Kind::Menu, .links = {{"A", "Other"}, {"B", "Other"}}, .text = text},
                    {.name = "Other", .text = "Other text.\n"}},
                   "Menu"));
  start({'/', 'z', 'e', 'b', 'r', 'a'});
  const TextPos moved = t.reader.viewer.select_pos();
  ASSERT_NE(moved, 0) << "a link of the new window is selected";
  const auto line = t.reader.document.line_at(moved);
  EXPECT_EQ(std::string(line.begin(), line.end()).substr(0, 3), "<B>");

  press({key::Home});
  // The position of <A>, noted before the search so that Esc can be checked to restore the link
  // cursor as well as the window.
  const TextPos first = t.reader.viewer.select_pos();
  press({'/', 'z', 'e', 'b', 'r', 'a', key::Esc});
  EXPECT_EQ(row(0), "<A> first");
  EXPECT_EQ(t.reader.viewer.select_pos(), first);
  EXPECT_EQ(cursor_rows(), std::vector<int>{0}) << "only the link cursor is marked";
  press({key::Enter});
  EXPECT_EQ(row(0), "Other text.") << "the link cursor still follows its link";
}

}  // namespace
}  // namespace lumo::testing

namespace lumo::testing {
namespace {

class IncrementalSearchLarge : public Scenario {};

TEST_F(IncrementalSearchLarge, TheMatchesKeptStayWithinBounds) {
  std::string text;
  // 20000 lines of 60 make 1200000 matches, more than the 1048576 that are kept; the "+" in the
  // message says that there are more.
  for (int i = 0; i < 20000; ++i) text += std::string(60, 'e') + "\n";  // 1.2 million matches of "e"
  write(one_volume({{.name = "Doc", .text = text}}, "Doc"));
  start({'/', 'e'});
  EXPECT_EQ(message(), "/e  match 1 of 1048576+");
  press({key::Home, '/', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e',
         'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e', 'e'});
  // Matches do not overlap: 30 letters fit twice into a line of 60, so 20000 lines give 40000.
  // That is under the bound, and the count has no "+".
  EXPECT_EQ(message(), "/" + std::string(30, 'e') + "  match 1 of 40000") << "all counted once fewer";
}

}  // namespace
}  // namespace lumo::testing
