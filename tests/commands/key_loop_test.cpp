// The command loop: who takes a key, the key table, type-ahead, the banner.
#include "platform/key_codes.h"
#include "build_stamp.h"
#include "reader/control/key_table.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Follows a key from the keyboard to whatever takes it: a key link of the shown document, a
// binding of the domain, a binding of the library, or the reader's own key table. library() only
// builds the description, so a test can add bindings or change the entry before it calls write()
// and start(). Most tests then press keys and judge by the top row and the message line, while the
// first asks the loop directly which command a key stands for.
class KeyLoop : public Scenario {
 protected:
  // A long text as the entry, a second document to bind keys to.
  hdx::Library library() {
    // Main comes up first. Other is reached by a binding or link, and Letters only by a test that
    // makes it the entry.
    return one_volume(
        {{.name = "Main", .text = numbered_lines(60)},
         {.name = "Other", .text = "The other document.\n"},
         {.name = "Letters", .kind = Kind::Menu, .links = {{"A", "Other"}}, .text = "<A> The other one\n"}},
        "Main");
  }
};

TEST_F(KeyLoop, KeysOfTheSameMeaningRunTheSameCommand) {
  write(library());
  start();
  const CommandLoop& loop = t.reader.control;
  const struct {
    KeyCode key, same_as;
  } pairs[] = {{key::Left, key::Up}, {key::Right, key::Down},  {'-', key::F6}, {'+', key::Esc},
               {key::F10, key::F3},  {key::ShiftF10, key::F3}, {0x82, key::F3}};
  for (const auto& p : pairs) EXPECT_EQ(loop.command_for(p.key), loop.command_for(p.same_as)) << p.key;
  // This ties the last three pairs to a known command: F10, Shift-F10 and 0x82 are refused because
  // F3 is.
  EXPECT_EQ(loop.command_for(key::F3), &invalid_key_command);
  // Without this, a table that gave one command for every key would pass the pairs above.
  EXPECT_NE(loop.command_for(key::Up), loop.command_for(key::Down));
}

TEST_F(KeyLoop, LeftScrollsBackLikeUpAndUnboundKeysAreRefused) {
  write(library());
  start({key::Down, key::Down, key::Left});
  EXPECT_EQ(row(0), "Line 2");
  for (KeyCode key : {key::F3, key::F10, key::ShiftF10, KeyCode{0x82}}) {
    // The count is taken anew for each key, so each refusal has to ring exactly once.
    const int bells = t.pc.bells();
    press({key});
    EXPECT_EQ(message(), "Invalid key.") << key;
    EXPECT_EQ(t.pc.bells(), bells + 1) << key;
  }
  press({'-'});
  EXPECT_EQ(message(), "No previous document.");
}

TEST_F(KeyLoop, ConfiguredBindingOpensItsDocumentOrCountsAsNone) {
  hdx::Library lib = library();
  lib.keys.push_back({key::F1, "**Other"});
  lib.keys.push_back({key::F2, "**Other"});
  write(lib);
  // The writer refuses bindings to unknown names; this one names a document
  // that no volume holds.
  const std::string cfg = read_file("lumo.cfg");
  const std::size_t at = cfg.find("316 **Other");
  ASSERT_NE(at, std::string::npos);
  // Only the F2 entry is changed. The text replaced, "316 **Other", is 11 characters long, hence
  // the step past it; a longer or shorter name needs another number.
  dir.write("lumo.cfg", cfg.substr(0, at) + "316 **Nowhere" + cfg.substr(at + 11));
  start({key::F2});
  EXPECT_EQ(message(), "Invalid key.");
  press({key::F1});
  EXPECT_EQ(row(0), "The other document.");
}

TEST_F(KeyLoop, DomainBindingWinsInsideItsVolumesOnly) {
  hdx::Library lib;
  lib.entry = "Inside";
  lib.keys.push_back({key::F1, "**Wide"});
  auto& dom = lib.add_domain("books", "Inside");
  dom.keys.push_back({key::F1, "**Local"});
  dom.add_volume(1, "vol1.ddb").add_document({.name = "Inside", .text = "Inside the domain.\n"});
  dom.volumes[0].add_document({.name = "Local", .links = {{"<F2>", "**Outside"}}, .text = "The domain's help.\n"});
  auto& other = lib.add_domain("other", "Outside");
  other.add_volume(2, "vol2.ddb").add_document({.name = "Outside", .text = "Outside it.\n"});
  other.volumes[0].add_document({.name = "Wide", .text = "The library's help.\n"});
  write(lib);
  // F1 is bound twice. Inside the books domain its own binding wins, and after F2 has led to the
  // other domain the same key falls back to the library's.
  start({key::F1});
  EXPECT_EQ(row(0), "The domain's help.");
  press({key::F2});  // a key link of the document
  EXPECT_EQ(row(0), "Outside it.");
  press({key::F1});
  EXPECT_EQ(row(0), "The library's help.");
}

TEST_F(KeyLoop, BindingOfALetterTakesItFromTheTypedLabels) {
  hdx::Library lib = library();
  // Letters has to be shown, because its link labelled A is what competes with the binding.
  lib.entry = "Letters";
  lib.keys.push_back({'a', "**Main"});
  write(lib);
  start({'a'});
  EXPECT_EQ(row(0), "Line 1") << "the binding, not the link labelled A";
}

TEST_F(KeyLoop, KeysTypedAheadAreDropped) {
  write(library());
  start();
  t.pc.push_burst({key::Down, key::Down, key::Down});
  press({key::Down});
  EXPECT_EQ(row(0), "Line 3") << "one Down of the burst and the Down after it";
  EXPECT_EQ(t.pc.keys_left(), 0u);
}

TEST_F(KeyLoop, SearchKeysReachTheSearchAndEveryViewChangeResetsItsPlace) {
  hdx::Library lib = library();
  lib.keys.push_back({key::F1, "**Other"});
  write(lib);
  start({key::ShiftF7});  // Shift-F7
  EXPECT_EQ(message(), "No index search has been done.");
  Search& search = t.reader.search;
  // Any place other than 0 would do; it is set by hand so that the reset can be seen.
  search.set_search_pos(500);
  press({key::Home});
  EXPECT_EQ(search.search_pos(), 0);
  press({key::F1});
  // Set again after F1 has opened Other, so that the 0 below can only come from F6 putting the old
  // view back.
  search.set_search_pos(500);
  press({key::F6});
  EXPECT_EQ(row(0), "Line 1");
  EXPECT_EQ(search.search_pos(), 0) << "a view put back starts its search at the top";
}

TEST_F(KeyLoop, AltVShowsTheBannerUntilTheNextKey) {
  write(library());
  start({key::AltV});
  // The expected text is put together from the build stamp, so it changes with each build as the
  // banner does.
  EXPECT_EQ(message(), std::string("LUMO created ") + stamp::kBuildDate + " at " + stamp::kBuildTime);
  press({key::Down});
  EXPECT_EQ(message(), "");
  // message() is empty although the row still holds the key hints, so the row itself is read: 56
  // blanks, then the hints in columns 56 to 78.
  EXPECT_EQ(t.pc.row_trimmed(24), std::string(56, ' ') + "F6 to go back   F1-HELP");
}

TEST_F(KeyLoop, CtrlCAsksToExitAndCtrlZSuspends) {
  write(library());
  start({key::Down, key::CtrlZ});
  EXPECT_EQ(t.pc.suspends(), 1);
  EXPECT_EQ(row(0), "Line 2") << "the view goes on where it was";
  // The prompt takes "n" as its answer, just as it does after Alt-X.
  press({key::CtrlC, 'n'});
  EXPECT_EQ(message(), "Exit cancelled.");
  EXPECT_FALSE(exit_status);
  press({key::CtrlC, 'y'});
  EXPECT_EQ(exit_status, 0);
}

// Ctrl-C and Ctrl-Z sit in the key table, so a key link of the document or a
// configured binding of the library takes them first.
TEST_F(KeyLoop, CtrlCAndCtrlZYieldToKeyLinksAndBindings) {
  hdx::Library lib = one_volume(
      {{.name = "Main", .links = {{hdx::Label::key(key::CtrlC), "Other"}}, .text = "The main document.\n"},
       {.name = "Other", .links = {{hdx::Label::key(key::CtrlZ), "Main"}}, .text = "The other document.\n"},
       {.name = "Bound", .text = "The bound document.\n"}},
      "Main");
  lib.keys.push_back({key::CtrlC, "**Bound"});
  lib.keys.push_back({key::CtrlZ, "**Bound"});
  write(lib);
  start();
  // The cases run in order on one reader, and each starts from the document the last one left:
  // Main, Other, Main, Bound, then back to Main and Other, and finally Bound. Main has no key link
  // for Ctrl-Z and Other none for Ctrl-C, which lets the binding take those keys.
  const struct {
    KeyCode key;
    const char* shown;  // the first row after the key
    const char* taken_by;
  } cases[] = {
      {key::CtrlC, "The other document.", "Main's key link"},
      {key::CtrlZ, "The main document.", "Other's key link"},
      {key::CtrlZ, "The bound document.", "the binding"},
      {key::F6, "The main document.", "going back"},
      {key::F6, "The other document.", "going back"},
      {key::CtrlC, "The bound document.", "the binding"},
  };
  for (const auto& c : cases) {
    press({c.key});
    EXPECT_EQ(row(0), c.shown) << c.taken_by;
  }
  // Ctrl-Z was pressed twice, and neither press may have reached the suspend command.
  EXPECT_EQ(t.pc.suspends(), 0);
}

}  // namespace
}  // namespace lumo::testing
