// Following links: key links, function links, typed labels, Enter on index,
// list and contents lines, the letter jump, show-control.
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;
using hdx::Target;

class Selection : public Scenario {};

TEST_F(Selection, KeyLinkOfTheDocumentWinsOverTheConfiguration) {
  hdx::Library lib = one_volume({{.name = "Main", .links = {{"<F1>", "Other"}}, .text = "Press F1.\n"},
                                 {.name = "Other", .text = "Other text.\n"},
                                 {.name = "Help", .text = "Help text.\n"}},
                                "Main");
  // Main's own link and this configured binding both claim F1, so the first press shows which one
  // wins. Other has no F1 link, so the same key pressed there falls through to the binding and
  // opens Help.
  lib.keys.push_back({key::F1, "**Help"});
  write(lib);
  start({key::F1});
  EXPECT_EQ(row(0), "Other text.");
  press({key::F1});
  EXPECT_EQ(row(0), "Help text.") << "no key link there: the configured binding";
}

TEST_F(Selection, FunctionLinksGoBackOrOfferTheExit) {
  // Second holds the two function targets, previous and exit, and a raw pair that names no
  // document. All three are reached through the single link of Main.
  write(
      one_volume({{.name = "Main", .kind = Kind::Menu, .links = {{"B", "Second"}}, .text = "<B> second\n"},
                  {.name = "Second",
                   .kind = Kind::Menu,
                   .links = {{"X", Target::previous()}, {"Q", Target::exit()}, {"R", Target::raw(0xFFFF, 0xFFFFFFFD)}},
                   .text = "<X> back\n<Q> quit\n<R> broken\n"}},
                 "Main"));
  // The b opens Second at once as a typed label; Enter then follows the link under the cursor,
  // which leads back to Main.
  start({'b', key::Enter});  // the cursor stands on X
  EXPECT_EQ(row(0), "<B> second");
  EXPECT_EQ(message(), "Previous document.");
  press({'b', 'x'});
  EXPECT_EQ(row(0), "<B> second");
  press({'b', 'q'});
  EXPECT_EQ(message(), "Press Y or Enter to exit program.");
  // Refusing the exit has to leave Second on screen, since R in the next step is a link of Second
  // only.
  press({'q', 'n'});
  EXPECT_EQ(message(), "Exit cancelled.");
  EXPECT_EQ(row(0), "<X> back");
  // This step must stay last: the fatal error ends the reader with exit status 1.
  press({'r', key::Enter});  // the fatal error screen waits for a key
  EXPECT_EQ(t.reader.service.last_error_code(), "do516");
  EXPECT_EQ(exit_status, 1);
}

TEST_F(Selection, TypedLabelsFollowTheTableOrder) {
  // Main and Third hold the same two labels in opposite order. In Main, A stands before AB, so a
  // single a is already a match and opens One without waiting for a b.
  write(one_volume(
      {{.name = "Main",
        .kind = Kind::Menu,
        .links = {{"A", "One"}, {"AB", "Two"}, {"C", "Third"}},
        .text = "<A> one <AB> two <C> third\n"},
       {.name = "One", .text = "One.\n"},
       {.name = "Two", .text = "Two.\n"},
       {.name = "Third", .kind = Kind::Menu, .links = {{"AB", "Two"}, {"A", "One"}}, .text = "<AB> two <A> one\n"}},
      "Main"));
  start({'a'});
  EXPECT_EQ(row(0), "One.");
  // F6 goes back from One to Main and c opens Third. There AB stands first, so the a is held until
  // the b completes it.
  press({key::F6, 'c', 'a', 'b'});
  EXPECT_EQ(row(0), "Two.") << "a waits for the second character of AB";
  press({key::F6});
  const int bells = t.pc.bells();
  // The a is held as the start of AB, but no label begins with "ac". Two keys therefore give one
  // refusal and one bell, and the message names the labels in table order.
  press({'a', 'c'});
  EXPECT_EQ(message(), "Valid links are:  AB A");
  EXPECT_EQ(t.pc.bells(), bells + 1);
  // No label begins with z, so it is refused on its own, without a second key.
  press({'z'});
  EXPECT_EQ(message(), "Valid links are:  AB A");
}

TEST_F(Selection, ATypedLabelMovesTheCursorEvenWhenItsDocumentFails) {
  write(one_volume({{.name = "Main",
                     .kind = Kind::Menu,
                     .links = {{"A", "Other"}, {"B", Target::raw(9, 0)}},
                     .text = "<A> fine\n<B> in no volume\n"},
                    {.name = "Other", .text = "Other.\n"}},
                   "Main"));
  // Opening B fails, so Main stays on screen, but the cursor has already moved from row 0 to the
  // mark of B on row 1.
  start({'b'});
  EXPECT_EQ(message(), "Can't get document.");
  EXPECT_EQ(row(0), "<A> fine");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  // The failure must leave the menu usable: Up returns to A and Enter opens it.
  press({key::Up, key::Enter});
  EXPECT_EQ(row(0), "Other.");
}

TEST_F(Selection, EnterWithoutSelectionAndOnTheSelectedMark) {
  // One has a link A in its table but no mark for it in its text, so Enter finds nothing to select
  // there while the label A still exists.
  write(one_volume(
      {{.name = "Main", .kind = Kind::Menu, .links = {{"A", "One"}, {"B", "Two"}}, .text = "<A> one\n<B> two\n"},
       {.name = "One", .kind = Kind::Menu, .links = {{"A", "Main"}}, .text = "No marks here.\n"},
       {.name = "Two", .text = "Two.\n"}},
      "Main"));
  // The cursor starts on A, so Down is what makes Enter open Two.
  start({key::Down, key::Enter});
  EXPECT_EQ(row(0), "Two.");
  press({key::F6, 'a', key::Enter});
  EXPECT_EQ(message(), "No selection.");
  // The labels offered come from the link table, so A is listed although the text never shows it.
  press({'x'});
  EXPECT_EQ(message(), "Valid links are:  A");
}

TEST_F(Selection, EnterOnIndexAndListLinesOpensTheLibraryDocumentItself) {
  hdx::Library lib = one_volume({{.name = "Main",
                                  .kind = Kind::Menu,
                                  .links = {{"I", "Index"}, {"L", "List"}, {"P", "Pears"}},
                                  .text = "<I> index <L> list <P> pears\n"},
                                 {.name = "Index", .kind = Kind::Index, .text = "[Index]\n- Pears -> Pears\n"},
                                 {.name = "List", .kind = Kind::List, .text = "- Plums -> Plums\n"},
                                 {.name = "Pears", .text = "Pears from the library.\n"},
                                 {.name = "Plums", .text = "Plums.\n"}},
                                "Main");
  lib.add_domain("user", "").add_volume(0, "norvale.ddb");
  // This copy shares its name with the library's Pears, so the text on row 0 tells which of the
  // two was opened.
  lib.user_documents.push_back({.name = "Pears", .text = "My own pears.\n"});
  lib.keys.push_back({key::F2, "**Index"});
  lib.keys.push_back({key::F3, "**List"});
  write(lib);
  start({'p'});
  EXPECT_EQ(row(0), "My own pears.") << "a link shows the user's copy";
  // F2 opens the index with the cursor already on its only entry, so Enter needs no movement
  // first.
  press({key::F2, key::Enter});
  EXPECT_EQ(row(0), "Pears from the library.") << "an index entry does not";
  press({key::F3, key::Enter});
  EXPECT_EQ(row(0), "Plums.");
}

TEST_F(Selection, ContentsListOpensPlainFiles) {
  hdx::Library lib = one_volume({{.name = "Main", .text = "Press F2.\n"}}, "Main");
  lib.keys.push_back({key::F2, "@toc.txt"});
  // The heading has nothing before its bar and does not take row 0, where Chapter one stands. The
  // blanks after a bar are not part of the file name, as "  ch1.txt" opens ch1.txt. No file is
  // written for missing.txt, so the second entry must fail.
  lib.plain_files.push_back(
      {.name = "toc.txt", .raw_text = "|Chapters\r\nChapter one|  ch1.txt\r\nChapter two|  missing.txt\r\n"});
  lib.plain_files.push_back({.name = "ch1.txt", .text = "Once upon a time.\n"});
  write(lib);
  start({key::F2});
  EXPECT_EQ(row(0), "Chapter one");
  EXPECT_EQ(cursor_rows(), std::vector<int>{0});
  press({key::Enter});
  EXPECT_EQ(row(0), "Once upon a time.");
  // Back in the contents list, the second entry fails to open; the list stays and the cursor
  // remains on row 1.
  press({key::F6, key::Down, key::Enter});
  EXPECT_EQ(message(), "Document not found.");
  EXPECT_EQ(row(1), "Chapter two");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
}

// Builds one bracket title and 18 entries in alphabetical order, all leading to Other. The order
// matters to the letter jump, and the test below adds Raisin so that the last entry is known.
std::string fruit_index() {
  std::string text = "[Fruit index]\n";
  for (const char* word : {"Apple", "Apricot", "Banana", "Blueberry", "Cherry", "Date", "Fig", "Grape", "Kiwi", "Lemon",
                           "Lime", "Mango", "Melon", "Orange", "Peach", "Pear", "Plum", "Quince"})
    text += std::string("- ") + word + " -> Other\n";
  return text;
}

TEST_F(Selection, LettersJumpInAnIndexAndDigitsAreRefused) {
  write(one_volume({{.name = "Main", .kind = Kind::Index, .text = fruit_index() + "- Raisin -> Other\n"},
                    {.name = "Other", .text = "Other.\n"}},
                   "Main"));
  // Mango is the first entry under m. The title keeps row 0, so the body shows Lemon, Lime and
  // Mango on rows 1 to 3, with the cursor on row 3.
  start({'m'});
  EXPECT_EQ(row(1), "    Lemon") << "the body starts two lines above";
  EXPECT_EQ(row(3), "    Mango");
  EXPECT_EQ(cursor_rows(), std::vector<int>{3});
  press({'z'});
  // The row for the last entry is not fixed here, so it is looked up through the cursor; that
  // needs exactly one cursor row.
  EXPECT_EQ(cursor_rows().size(), 1u);
  EXPECT_EQ(row(cursor_rows()[0]), "    Raisin") << "past the last letter: the last line";
  // A capital works like a small letter. Apple has no entries above it to show, so it stands on
  // row 1 rather than row 3.
  press({'A'});
  EXPECT_EQ(row(1), "    Apple") << "never above the body";
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  const int bells = t.pc.bells();
  press({'5'});
  EXPECT_EQ(message(), "Invalid key.");
  EXPECT_EQ(t.pc.bells(), bells + 1);
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
}

TEST_F(Selection, LettersInAListAreOnlyEchoed) {
  write(one_volume({{.name = "Main", .kind = Kind::List, .text = "- One -> Other\n- Two -> Other\n"},
                    {.name = "Other", .text = "Other.\n"}},
                   "Main"));
  // No entry begins with q. The letter appears on the message line and the cursor stays on the
  // first entry, while a digit is refused just as in an index.
  start({'q'});
  EXPECT_EQ(message(), "q");
  EXPECT_EQ(cursor_rows(), std::vector<int>{0});
  press({'7'});
  EXPECT_EQ(message(), "Invalid key.");
}

TEST_F(Selection, EnterInATextAndShowControlOutsideDebugModeAreRefused) {
  write(one_volume({{.name = "Main", .text = "Plain.\n"}}, "Main"));
  start({key::Enter});
  EXPECT_EQ(message(), "Invalid key.");
  press({key::AltF8});
  EXPECT_EQ(message(), "Invalid key.");
  // Ctrl-F8 switches debug mode on, after which the Alt-F8 refused a moment ago works and toggles
  // show-control at each press.
  press({key::CtrlF8, key::AltF8});
  EXPECT_EQ(message(), "show-control is on.");
  press({key::AltF8});
  EXPECT_EQ(message(), "show-control is off.");
}

}  // namespace
}  // namespace lumo::testing
