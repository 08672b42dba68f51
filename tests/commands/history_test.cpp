// The back and up histories: F6 and "-", Esc and "+".
#include "reader/commands/view_history.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Tests the two histories first on a bare ViewHistory, then through the keys of a running reader.
// The back history takes the view being left together with the document being opened, and skips
// the record when that would only repeat something. The up history goes by the volume number: low
// volumes leave no record, and passing a recorded view again cuts the history back to it. The
// History fixture stays in volume 1 to test F6 and "-", while UpHistory spreads its documents over
// high and low volumes to test Esc and "+".
ViewRecord view_of(std::uint16_t volume, std::uint32_t offset, std::int16_t mode = MODE_TEXT) {
  ViewRecord v;
  v.doc = docid_for(volume, offset);
  v.mode = mode;
  return v;
}

TEST(ViewHistoryRing, KeepsTheLastTwentyAndSkipsRepeats) {
  ViewHistory h;
  h.push_back(view_of(0, 0), docid_for(1, 1));  // the entry document: nothing was left
  EXPECT_EQ(h.back_count(), 0);
  // Each view is left for the next offset, so none is a repeat. Of the 25, the ring keeps 6 to 25.
  for (std::uint32_t i = 1; i <= 25; ++i) h.push_back(view_of(1, i), docid_for(1, i + 1));
  h.push_back(view_of(1, 25), docid_for(1, 30));  // the same as the newest record
  h.push_back(view_of(1, 30), docid_for(1, 30));  // the same document opened again
  EXPECT_EQ(h.back_count(), 20);
  ViewRecord out;
  for (std::uint32_t i = 25; i >= 6; --i) {
    ASSERT_TRUE(h.pop_back(out));
    EXPECT_EQ(docid_offset(out.doc), i);
  }
  EXPECT_FALSE(h.pop_back(out));
}

TEST(ViewHistoryRing, UpHistoryHoldsHighVolumesOnceEach) {
  ViewHistory h;
  h.push_up(view_of(2, 1));  // first open: only the count moves
  h.push_up(view_of(2, 2));  // below the threshold
  EXPECT_EQ(h.up_count(), 0);
  h.push_up(view_of(1000, 1, MODE_MENU));  // M
  h.push_up(view_of(1001, 5));             // B
  h.push_up(view_of(1000, 1, MODE_MENU));  // M again: replaces itself, drops B
  EXPECT_EQ(h.up_count(), 1);
  ViewRecord out;
  ASSERT_TRUE(h.pop_up(out));
  EXPECT_EQ(docid_volume(out.doc), 1000);
  EXPECT_FALSE(h.pop_up(out));
}

class History : public Scenario {
 protected:
  // A -> B -> C, each a menu in volume 1.
  void chain() {
    // A links to itself so that typing "a" opens the document already shown.
    write(one_volume(
        {{.name = "A",
          .kind = Kind::Menu,
          .links = {{"B", "B"}, {"A", "A"}},
          .text = "[A title]\n<B> to B  <A> again\n" + numbered_lines(40)},
         {.name = "B", .kind = Kind::Menu, .links = {{"A", "A"}, {"C", "C"}}, .text = "<A> to A\n<C> to C\n"},
         {.name = "C", .text = "Document C.\n"}},
        "A"));
  }
};

TEST_F(History, BackShowsEachDocumentAsItWasLeft) {
  chain();
  // PgDn has scrolled the link line away, yet typing "b" still follows the link. A is therefore
  // stored as paged down.
  start({key::PgDn, 'b', key::Down});
  EXPECT_EQ(row(0), "<A> to A");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1});
  // Down wraps from C to A in row 0, and typing "c" then puts the cursor on C before opening it. B
  // is thus stored with row 1 selected.
  press({key::Down, 'c'});
  EXPECT_EQ(row(0), "Document C.");
  press({key::F6});
  EXPECT_EQ(message(), "Previous document.");
  EXPECT_EQ(row(0), "<A> to A");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "the cursor on C, as typing c put it";
  press({'-'});
  EXPECT_EQ(row(0), " A title") << "A as it was paged down, under its header";
  EXPECT_EQ(row(1), "Line 22");
  EXPECT_EQ(row(19), "Line 40");
  // A was the entry document, so nothing lies behind it and the view stays.
  press({key::F6});
  EXPECT_EQ(message(), "No previous document.");
  EXPECT_EQ(row(1), "Line 22");
  press({key::PgUp});
  EXPECT_EQ(row(0), " A title");
  EXPECT_EQ(row(1), "<B> to B  <A> again") << "the header rows and body top came back too";
}

TEST_F(History, OpeningTheShownDocumentAgainStoresNothing) {
  chain();
  start({'a', 'a'});
  press({key::F6});
  EXPECT_EQ(message(), "No previous document.");
}

TEST_F(History, TwentyOfTwentyFiveDocumentsCanBeGoneBackTo) {
  std::vector<hdx::Document> docs;
  // Each document links to the next under the label N, and the last links to the first, so that
  // every link has a target.
  for (int i = 1; i <= 25; ++i)
    docs.push_back({.name = "Doc" + std::to_string(i),
                    .links = {{"N", "Doc" + std::to_string(i + 1 > 25 ? 1 : i + 1)}},
                    .text = "<N> Document " + std::to_string(i) + "\n"});
  write(one_volume(std::move(docs), "Doc1"));
  // Twenty-four steps lead from Doc1 to Doc25 and leave 24 views. The newest twenty are Doc5 to
  // Doc24, so twenty F6 end on Doc5.
  start(std::vector<KeyCode>(24, 'n'));
  EXPECT_EQ(row(0), "<N> Document 25");
  press(std::vector<KeyCode>(20, key::F6));
  EXPECT_EQ(row(0), "<N> Document 5");
  EXPECT_EQ(message(), "Previous document.");
  press({key::F6});
  EXPECT_EQ(message(), "No previous document.");
  EXPECT_EQ(row(0), "<N> Document 5");
}

class UpHistory : public Scenario {
 protected:
  // M is in volume 1000 and T and C are in 1001, high enough for the up history. U is in volume 2,
  // which is too low to be recorded.
  void library() {
    hdx::Library lib;
    lib.entry = "M";
    auto& dom = lib.add_domain("books", "M");
    dom.add_volume(1000, "menus.ddb")
        .add_document({.name = "M",
                       .kind = Kind::Menu,
                       .links = {{"T", "T"}, {"C", "C"}},
                       .text = "<T> the text\n<C> another\n" + numbered_lines(30)});
    dom.add_volume(1001, "texts.ddb").add_document({.name = "T", .links = {{"Z1", "U"}}, .text = "<Z1> on to U\n"});
    dom.add_volume(2, "low.ddb").add_document({.name = "U", .links = {{"M", "M"}}, .text = "<M> back to M\n"});
    // The index follows the order of the add_volume() calls, so 1 means volume 1001.
    dom.volumes[1].add_document({.name = "C", .text = "Document C.\n"});
    write(lib);
  }
};

TEST_F(UpHistory, EscClimbsToTheLastMenuPassed) {
  library();
  // The first Down selects C. The second finds no further link and scrolls by one line, so M is
  // left with "<C> another" in row 0.
  start({key::Down, key::Down, 't', 'z', '1'});
  EXPECT_EQ(row(0), "<M> back to M");
  press({key::Esc});
  EXPECT_EQ(row(0), "<C> another") << "M as it was left: one line down";
  EXPECT_EQ(message(), "");
  EXPECT_EQ(t.reader.navigator.history().up_count(), 0) << "T was dropped on the way";
  // With the up history empty, "+" asks about leaving, as Esc would.
  press({'+'});
  EXPECT_EQ(message(), "Press Y or Enter to exit program.");
}

TEST_F(UpHistory, AMenuLeftTwiceHasOneRecord) {
  library();
  // Leaving M and T stores both, leaving U stores nothing, and leaving M again cuts the history
  // back to M alone.
  start({'t', 'z', '1', 'm', 'c'});
  EXPECT_EQ(row(0), "Document C.");
  EXPECT_EQ(t.reader.navigator.history().up_count(), 1) << "M's second record replaced its first and dropped T";
  press({key::Esc});
  EXPECT_EQ(row(0), "<T> the text");
  // The only record was used by the Esc before, so this one raises the prompt and "n" answers it.
  press({key::Esc, 'n'});
  EXPECT_EQ(message(), "Exit cancelled.");
  EXPECT_EQ(row(0), "<T> the text") << "a cancelled exit leaves the menu shown";
}

TEST_F(UpHistory, EscAtTheStartOffersTheExit) {
  library();
  // The first Esc asks and the second is taken as the answer, which cancels.
  start({key::Esc, key::Esc});
  EXPECT_EQ(message(), "Exit cancelled.");
  EXPECT_EQ(row(0), "<T> the text");
  press({key::Esc, key::Enter});
  EXPECT_EQ(exit_status, 0);
}

}  // namespace
}  // namespace lumo::testing
