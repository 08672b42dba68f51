// The mouse in the command loop, over the scripted PC: clicks on link marks,
// index lines and the message line's hints, the right button, the wheel.
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

MouseEvent press_at(MouseButton button, int row, int col) {
  return {.button = button, .released = false, .row = row, .col = col};
}
// Rows and columns count from 0, so row 24 is the message line under the 24 rows of text.
MouseEvent left(int row, int col) { return press_at(MouseButton::kLeft, row, col); }
MouseEvent wheel(MouseButton notch) { return press_at(notch, 5, 40); }

class Mouse : public Scenario {
 protected:
  // Each report waited for, as clicks a moment apart.
  void click(const std::vector<MouseEvent>& events) {
    // The command loop runs to the end of its input after every event, so each click lands on the
    // screen the one before it left.
    for (const MouseEvent& e : events) t.pc.push_inputs({e});
    press({});
  }
  // Everything in one burst, as a wheel turned fast.
  void burst(const std::vector<Input>& inputs) {
    // All inputs are queued before the loop runs, so while the reader handles the first one it can
    // already find the others waiting.
    t.pc.push_inputs(inputs);
    press({});
  }
};

// Main:  "  <A> Apples  <B> Bananas  <X> Nowhere"   (row 0)
//        "  <I> The index"                          (row 1)
hdx::Library fruit_library() {
  // The link table runs A, B, I, X while the text shows A, B, X, I. Cursor tests below depend on
  // that difference. X points at a raw target that is not in this one-volume library, so following
  // it fails.
  hdx::Library lib =
      one_volume({{.name = "Main",
                   .kind = Kind::Menu,
                   .links = {{"A", "Apples"}, {"B", "Bananas"}, {"I", "Index"}, {"X", hdx::Target::raw(9, 0)}},
                   .text = "  <A> Apples  <B> Bananas  <X> Nowhere\n  <I> The index\n"},
                  {.name = "Apples", .text = "Apples.\n"},
                  {.name = "Bananas", .text = "Bananas.\n"},
                  {.name = "Index", .kind = Kind::Index, .text = "[Fruit]\n- Pears -> Pears\n- Plums -> Plums\n"},
                  {.name = "Pears", .text = "Pears.\n"},
                  {.name = "Plums", .text = "Plums.\n"},
                  {.name = "Help", .text = "Help.\n"}},
                 "Main");
  lib.keys.push_back({key::F1, "**Help"});
  return lib;
}

struct ClickCase {
  const char* name;
  std::vector<KeyCode> before;  // keys that lead to the document clicked in
  MouseEvent event;
  std::string row0_after;  // the first row once the click is done
};

// GoogleTest finds this overload by its name and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class Clicks : public Mouse, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, ActAsTheKeyTheyStandFor) {
  const ClickCase& c = GetParam();
  write(fruit_library());
  start(c.before);
  const std::string message_before = message();
  click({c.event});
  EXPECT_EQ(row(0), c.row0_after);
  // Picks the cases that start on Main and must stay there. Those that press keys first are left
  // out, since going back to Main may rightly change the message.
  if (c.row0_after == "  <A> Apples  <B> Bananas  <X> Nowhere" && c.before.empty()) {
    EXPECT_EQ(message(), message_before) << "a click on nothing leaves even the message";
  }
}

// The hint "F6 to go back" covers columns 56-68, "F1-HELP" 72-78.
const ClickCase kClicks[] = {
    {"link mark itself", {}, left(0, 3), "Apples."},
    {"link description", {}, left(0, 17), "Bananas."},
    {"blank before a mark belongs to it", {}, left(0, 13), "Bananas."},
    {"mark on the second row", {}, left(1, 4), " Fruit"},
    {"past the last mark's description", {}, left(0, 60), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"row below the text", {}, left(12, 10), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"hint F6 goes back", {'a'}, left(24, 56), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"hint F6 at its last column", {'a'}, left(24, 68), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"hint F1", {}, left(24, 75), "Help."},
    {"blanks between the hints", {'a'}, left(24, 70), "Apples."},
    {"message line before the hints", {'a'}, left(24, 20), "Apples."},
    {"right click goes back", {'a'}, press_at(MouseButton::kRight, 10, 10), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"middle click does nothing", {}, press_at(MouseButton::kMiddle, 0, 3), "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"a release does nothing",
     {},
     {.button = MouseButton::kLeft, .released = true, .row = 0, .col = 3},
     "  <A> Apples  <B> Bananas  <X> Nowhere"},
    {"index line", {'i'}, left(2, 10), "Plums."},
    {"index header is no line to open", {'i'}, left(0, 3), " Fruit"},
    {"text document has nothing to click", {'a'}, left(0, 2), "Apples."},
    {"outside the screen", {}, left(30, 3), "  <A> Apples  <B> Bananas  <X> Nowhere"},
};
INSTANTIATE_TEST_SUITE_P(Mouse, Clicks, ::testing::ValuesIn(kClicks));

TEST_F(Mouse, ClickMovesTheSelectionEvenWhenTheLinkFails) {
  write(fruit_library());
  start();
  // The highlight reaches two columns past the link's text on both sides: "<A> Apples" fills
  // columns 2-11, which gives 0-13. In the same way "<X> Nowhere" at 27-37 gives 25-39.
  EXPECT_EQ(cursor_columns(0), "0-13") << "the cursor starts on A";
  click({left(0, 29)});
  EXPECT_EQ(message(), "Can't get document.");
  EXPECT_EQ(row(0), "  <A> Apples  <B> Bananas  <X> Nowhere");
  EXPECT_EQ(cursor_columns(0), "25-39") << "only X is highlighted now";
  press({key::Up});
  EXPECT_EQ(cursor_columns(0), "");
  EXPECT_EQ(cursor_columns(1), "0-16") << "the arrow keys go on from the clicked mark to I, before X in the table";
}

TEST_F(Mouse, IndexClickSelectsTheLineInPlaceOfTheOldOne) {
  write(fruit_library());
  // The header takes row 0, so Pears is on row 1 and Plums on row 2. Down moves the selection from
  // Pears to Plums, away from the line clicked next.
  start({'i', key::Down});
  EXPECT_EQ(cursor_rows(), std::vector<int>{2});
  click({left(1, 30)});
  EXPECT_EQ(row(0), "Pears.");
  press({key::F6});
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "the clicked line was the selection left";
}

TEST_F(Mouse, HintCoveredByAMessageIsNoHint) {
  write(fruit_library());
  start({'a'});
  // A message long enough to run over the hint's columns.
  t.reader.screen.show_message(std::string(70, 'm'));
  // Column 60 lies inside 56-68, where the same click would go back to Main if the hint were still
  // showing.
  click({left(24, 60)});
  EXPECT_EQ(row(0), "Apples.");
}

TEST_F(Mouse, WheelScrollsThreeLinesANotch) {
  write(one_volume({{.name = "Main", .text = numbered_lines(60)}}, "Main"));
  start();
  click({wheel(MouseButton::kWheelDown)});
  EXPECT_EQ(row(0), "Line 4");
  click({wheel(MouseButton::kWheelDown), wheel(MouseButton::kWheelDown), wheel(MouseButton::kWheelUp)});
  EXPECT_EQ(row(0), "Line 7");
  click({wheel(MouseButton::kWheelUp), wheel(MouseButton::kWheelUp)});
  EXPECT_EQ(row(0), "Line 1") << "never above the top";
}

TEST_F(Mouse, WheelBurstScrollsItsWholeAmountWhileKeysInItAreTypeAhead) {
  write(one_volume({{.name = "Main", .text = numbered_lines(60)}}, "Main"));
  start();
  const Input down = wheel(MouseButton::kWheelDown);
  // Four notches waiting together must all count: 1 + 4 * 3 = 13.
  burst({down, down, down, down});
  EXPECT_EQ(row(0), "Line 13");
  // Only the two notches move the text, 13 + 2 * 3 = 19. Had End been obeyed, the view would have
  // jumped to the end of the 60 lines.
  burst({down, KeyCode{key::End}, down});
  EXPECT_EQ(row(0), "Line 19") << "the End typed ahead is dropped, the notch after it is not";
}

TEST_F(Mouse, WheelInAMenuMovesTheLinkCursorAsTheArrows) {
  write(fruit_library());
  start();
  click({wheel(MouseButton::kWheelDown)});
  EXPECT_EQ(cursor_columns(0), "25-39") << "from A over B and I to X: three steps";
}

TEST_F(Mouse, DocumentKeyLinkOnF6TakesTheRightClick) {
  write(one_volume({{.name = "Main", .kind = Kind::Menu, .links = {{"O", "Other"}}, .text = "<O> other\n"},
                    {.name = "Other", .links = {{"<F6>", "Third"}}, .text = "Other.\n"},
                    {.name = "Third", .text = "Third.\n"}},
                   "Main"));
  start({'o'});
  // The cell is below the single line of Other, so it is the button and not the position that
  // decides what happens.
  click({press_at(MouseButton::kRight, 3, 3)});
  EXPECT_EQ(row(0), "Third.") << "the click is F6, and the document binds F6";
}

}  // namespace
}  // namespace lumo::testing

namespace lumo::testing {
namespace {

// The lines of generated lists open as Enter opens them: the Search Buffer's
// hits, a bookmark of the Bookmarks list, a line of a contents list.
TEST_F(Mouse, ClickOpensTheLinesOfGeneratedAndContentsLists) {
  hdx::Library lib = fruit_library();
  lib.keys.push_back({key::F2, "@toc.txt"});
  // The first line of the raw text is not an entry: the list shows "Chapter one" on row 0, and the
  // part after the bar names the file it opens.
  lib.plain_files.push_back({.name = "toc.txt", .raw_text = "|Chapters\r\nChapter one|  ch1.txt\r\n"});
  lib.plain_files.push_back({.name = "ch1.txt", .text = "Once upon a time.\n"});
  write(lib);
  start({'i', key::F7});
  type("plums\r");
  const std::string shown = t.pc.screen_text();
  ASSERT_NE(shown.find("Plums"), std::string::npos) << shown;
  // The row of the hit is looked up rather than assumed, as the layout of the Search Buffer is the
  // reader's own. The scan ends at 24 to keep off the message line.
  int hit = 0;
  while (hit < 24 && row(hit).find("Plums") == std::string::npos) ++hit;
  click({left(hit, 8)});
  EXPECT_EQ(row(0), "Plums.") << "the hit of the Search Buffer";

  // Ctrl-B sets the bookmark while Plums is shown. The two F6 then leave Plums, so finding it on
  // row 0 after the click proves that the bookmark opened it.
  press({key::CtrlB, key::F6, key::F6, key::AltB});
  int mark = 0;
  while (mark < 24 && row(mark).find("Plums") == std::string::npos) ++mark;
  // Without a match the scan stops at 24, and the click would fall on the message line instead of
  // a bookmark.
  ASSERT_LT(mark, 24) << t.pc.screen_text();
  ASSERT_NE(row(0), "Plums.") << "the list is shown";
  click({left(mark, 10)});
  EXPECT_EQ(row(0), "Plums.") << "the bookmark";

  press({key::F2});
  EXPECT_EQ(row(0), "Chapter one");
  // The list has no header on screen, so its first entry is already clickable on row 0, unlike the
  // index above.
  click({left(0, 5)});
  EXPECT_EQ(row(0), "Once upon a time.") << "the contents line";
}

}  // namespace
}  // namespace lumo::testing
