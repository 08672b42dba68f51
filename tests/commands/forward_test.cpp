// Going forward again after going back: Alt-Right and Shift-F6, with
// Alt-Left as a second F6.
#include "reader/commands/forward_history.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Tests the forward history first as a bare stack of view records, then through the keys of a
// running reader. The records made here differ only in their offset, which is how the stack test
// tells them apart. The Forward fixtures write the chain of documents, go back with F6 or Alt-Left
// so that the views left are stored, and then go forward. The two parameterised suites repeat one
// scenario for each way of opening another document, and for each history key that a library
// binding may take.
ViewRecord view_at(std::uint32_t offset) {
  ViewRecord v;
  v.doc = docid_for(1, offset);
  v.mode = MODE_TEXT;
  return v;
}

TEST(ForwardHistoryStack, KeepsTheNewestTwentyAndEmpties) {
  ForwardHistory f;
  ViewRecord out;
  EXPECT_FALSE(f.pop(out));
  // Twenty-five pushes into room for twenty: offsets 1 to 5 are lost, and 25 down to 6 come out
  // newest first.
  for (std::uint32_t i = 1; i <= 25; ++i) f.push(view_at(i));
  EXPECT_EQ(f.count(), 20);
  for (std::uint32_t i = 25; i >= 6; --i) {
    ASSERT_TRUE(f.pop(out));
    EXPECT_EQ(docid_offset(out.doc), i);
  }
  EXPECT_FALSE(f.pop(out)) << "the five oldest were overwritten";
  // One record goes in again so that clear() has something to drop.
  f.push(view_at(1));
  f.clear();
  EXPECT_FALSE(f.pop(out));
}

class Forward : public Scenario {
 protected:
  // A -> B -> C; A is long, so that its place shows; B is a menu. The
  // volume is numbered 1000, so that Esc climbs to the menus passed.
  void chain(std::vector<hdx::KeyBinding> keys = {}) {
    hdx::Library lib = one_volume(
        {{.name = "A",
          .kind = Kind::Menu,
          .links = {{"B", "B"}, {"C", "C"}},
          .text = "[A title]\n<B> to B  <C> to C\n" + numbered_lines(40)},
         {.name = "B", .kind = Kind::Menu, .links = {{"A", "A"}, {"C", "C"}}, .text = "<A> to A\n<C> to C\n"},
         {.name = "C", .text = "Document C.\n"},
         {.name = "Bound", .text = "The bound document.\n"}},
        "A");
    // The number and the keys have to be set before write(), which puts the library where the
    // reader finds it.
    lib.domains[0].volumes[0].number = 1000;
    lib.keys = std::move(keys);
    write(lib);
  }
};

TEST_F(Forward, ForwardAfterBackShowsEachDocumentAsItWasLeft) {
  chain();
  // In B the cursor starts on A in row 0. Down moves it to C in row 1, the place checked after
  // coming forward again.
  start({'b', key::Down, 'c'});
  EXPECT_EQ(row(0), "Document C.");
  // Going back stores C first and B second, so going forward yields B and then C.
  press({key::F6, key::AltLeft});
  EXPECT_EQ(row(1), "<B> to B  <C> to C") << "Alt-Left went back as F6 does";
  EXPECT_EQ(message(), "Previous document.");
  press({key::AltRight});
  EXPECT_EQ(message(), "Next document.");
  EXPECT_EQ(row(0), "<A> to A");
  EXPECT_EQ(cursor_rows(), std::vector<int>{1}) << "B with its cursor where the user left it";
  press({key::ShiftF6});
  EXPECT_EQ(row(0), "Document C.");
  // With the forward history used up, the key only reports it and the view stays.
  press({key::AltRight});
  EXPECT_EQ(message(), "No next document.");
  EXPECT_EQ(row(0), "Document C.");
  press({key::F6});
  EXPECT_EQ(row(0), "<A> to A") << "going forward put B back into the back history";
  EXPECT_EQ(message(), "Previous document.");
}

TEST_F(Forward, ForwardKeepsThePlaceAndHeaderOfALongDocument) {
  chain();
  start({key::PgDn, 'b'});
  press({key::F6});
  EXPECT_EQ(row(1), "Line 22");
  press({key::AltRight, key::AltLeft});
  EXPECT_EQ(row(0), " A title");
  EXPECT_EQ(row(1), "Line 22") << "A as paged down, under its header, after forward and back";
}

struct Opening {
  const char* name;
  std::vector<KeyCode> keys;  // run at A, with B to go forward to
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case in
// place of the raw bytes of the struct.
void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

class ForwardEmptiedBy : public Forward, public ::testing::WithParamInterface<Opening> {};

TEST_P(ForwardEmptiedBy, AnyOtherOpening) {
  chain({{key::F1, "**Bound"}});
  // This leaves A shown and B in the forward history, so Alt-Right would show B if the keys that
  // follow did not empty it.
  start({'b', key::F6});
  press(GetParam().keys);
  press({key::AltRight});
  EXPECT_EQ(message(), "No next document.");
}

// GoogleTest needs test names that are unique and made of letters, digits or underscores, so each
// Opening's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Openings, ForwardEmptiedBy,
                         ::testing::Values(Opening{"Link", {'c'}}, Opening{"EscToAMenu", {key::Esc}},
                                           Opening{"BoundKey", {key::F1}}),
                         [](const ::testing::TestParamInfo<Opening>& o) { return std::string(o.param.name); });

TEST_F(Forward, AtTheStartThereIsNothingToGoForwardTo) {
  chain();
  start({key::AltRight});
  EXPECT_EQ(message(), "No next document.");
  EXPECT_EQ(row(0), " A title");
}

class ForwardKeyBound : public Forward, public ::testing::WithParamInterface<KeyCode> {};

TEST_P(ForwardKeyBound, TheLibraryBindingWins) {
  chain({{GetParam(), "**Bound"}});
  // B is there to go forward to and the back history is empty. Without the binding, the forward
  // keys would show B and Alt-Left would stay on A.
  start({'b', key::F6, GetParam()});
  EXPECT_EQ(row(0), "The bound document.");
}

INSTANTIATE_TEST_SUITE_P(Keys, ForwardKeyBound, ::testing::Values(key::AltRight, key::ShiftF6, key::AltLeft),
                         [](const ::testing::TestParamInfo<KeyCode>& k) {
                           // Whatever is not one of the first two keys is named AltLeft. A key
                           // added to the values needs its own branch, or two tests get the same
                           // name.
                           return std::string(k.param == key::AltRight ? "AltRight"
                                              : k.param == key::ShiftF6 ? "ShiftF6"
                                                                        : "AltLeft");
                         });

}  // namespace
}  // namespace lumo::testing
