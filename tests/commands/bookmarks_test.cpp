// Ctrl-B, Alt-B and the Bookmarks list, kept in the state folder of the
// test (HOME and XDG_STATE_HOME point into it), never in the library's.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <set>

#include "platform/headless/scripted_run.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

namespace fs = std::filesystem;

// Paths are relative to dir and include subfolders. Comparing two such sets shows files added or
// removed, not changed contents.
std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// Each test writes a small library, runs the reader over scripted keys, and often runs a second
// reader on the same folders to see what was kept. The library and the state files live in
// separate temporary folders.
class BookmarkCommands : public Scenario {
 protected:
  // kept_env_ is initialized before this body runs, so it holds the values from outside the test.
  // XDG_STATE_HOME is set as well because an outside value would take precedence over HOME.
  BookmarkCommands() {
    fs::create_directories(home());
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home() / "state").c_str(), 1);
  }
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  ~BookmarkCommands() override {
    for (const auto& [name, value] : kept_env_)
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
  }
  fs::path home() const { return state_root_.path() / "home"; }

  // Menu A leads to B (long) and C.
  void library(bool with_b = true, bool b_moved = false) {
    // with_b false removes B and points the menu's B link at Other, so the link still has a
    // target. b_moved puts a document before B, which shifts B's offset but keeps its name.
    std::vector<hdx::Document> docs;
    docs.push_back({.name = "A",
                    .kind = Kind::Menu,
                    .links = {{"B", with_b ? "B" : "Other"}, {"C", "C"}},
                    .text = "[A title]\n<B> to B  <C> to C\n"});
    if (b_moved) docs.push_back({.name = "New", .text = "A document written before B.\n"});
    if (with_b) docs.push_back({.name = "B", .text = "[Bee]\n" + numbered_lines(60)});
    else docs.push_back({.name = "Other", .text = "Not B.\n"});
    docs.push_back({.name = "C", .text = "Document C.\n"});
    write(one_volume(std::move(docs), "A"));
  }

  // A second run of the reader on the same library and state folder.
  std::unique_ptr<TestReader> second_run(const std::vector<KeyCode>& keys, bool resume = false) {
    // The new reader shares nothing in memory with the first one; it knows only the library and
    // the state files. It is returned after its run so that the test can read its last screen.
    auto again = std::make_unique<TestReader>();
    again->pc.push_keys(keys);
    run_scripted([&] { again->reader.startup.run(Options{.resume = resume}); });
    return again;
  }

  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  static std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // What the test changed, put back when it ends.
  const std::vector<std::pair<const char*, std::optional<std::string>>> kept_env_ = {
      {"HOME", env("HOME")}, {"XDG_STATE_HOME", env("XDG_STATE_HOME")}};
  TempDir state_root_;
};

TEST_F(BookmarkCommands, CtrlBAddsAndTheSamePlaceTwiceIsOneBookmark) {
  library();
  start({'b', key::PgDn, key::CtrlB});
  EXPECT_EQ(message(), "Bookmark added: Bee.");
  // Ctrl-B repeats the bookmark on B, F6 goes back to the menu, and the next Ctrl-B adds A as the
  // newest entry.
  press({key::CtrlB, key::F6, key::CtrlB, key::AltB});
  EXPECT_EQ(row(0), " Bookmarks");
  EXPECT_EQ(row(2), "A title  (A, line 1)") << "newest first";
  EXPECT_EQ(row(3), "Bee  (B, line 23)");
  EXPECT_EQ(row(4), "") << "the same place twice is one bookmark";
}

TEST_F(BookmarkCommands, EnterOpensTheBookmarkAtItsPlace) {
  library();
  // F6 and c leave B before the list opens, so Enter has to open B anew and restore its line.
  start({'b', key::PgDn, key::CtrlB, key::F6, 'c', key::AltB, key::Enter});
  EXPECT_EQ(row(0), " Bee");
  EXPECT_EQ(row(1), "Line 23") << "B at the line it was bookmarked at, under its header";
  press({key::F6});
  EXPECT_EQ(row(0), " Bookmarks") << "the list went into the back history as any document";
}

TEST_F(BookmarkCommands, DelRemovesTheSelectedBookmark) {
  library();
  start({key::CtrlB, 'c', key::CtrlB, key::AltB});
  EXPECT_EQ(row(2), "Document C.  (C, line 1)");
  press({key::Del});
  EXPECT_EQ(message(), "Bookmark removed.");
  EXPECT_EQ(row(2), "A title  (A, line 1)");
  // One entry is left, so Down has nowhere to go. The first Del removes that entry and the second
  // finds an empty list.
  press({key::Down, key::Del, key::Del});
  EXPECT_EQ(row(1), " None yet: Ctrl-B keeps the document shown at its place.");
  EXPECT_EQ(message(), "Invalid key.") << "nothing left to remove";
}

TEST_F(BookmarkCommands, DelOutsideTheListIsTheUnboundKeyItWas) {
  library();
  start({key::Del});
  EXPECT_EQ(message(), "Invalid key.");
}

TEST_F(BookmarkCommands, KeptAcrossTwoRunsAndNothingWrittenIntoTheLibrary) {
  library();
  // Taken once the library is written but before the reader starts, so any file the reader adds
  // there would show.
  const auto before = files_in(dir.path());
  start({'b', key::PgDn, key::CtrlB});
  EXPECT_EQ(files_in(dir.path()), before);
  EXPECT_TRUE(fs::exists(t.reader.bookmarks.state_file()));
  EXPECT_EQ(fs::path(t.reader.bookmarks.state_file()).parent_path(), home() / "state" / "lumo");
  const auto again = second_run({key::AltB, key::Enter});
  EXPECT_EQ(again->pc.row_trimmed(0), " Bee");
  EXPECT_EQ(again->pc.row_trimmed(1), "Line 23");
}

TEST_F(BookmarkCommands, ABookmarkIsFoundByNameAfterARebuildMovedIt) {
  library();
  start({'b', key::CtrlB});
  // The rebuild changes B's offset, so the position kept in the bookmark no longer leads to it and
  // the name has to.
  library(true, true);
  const auto again = second_run({key::AltB, key::Enter});
  EXPECT_EQ(again->pc.row_trimmed(0), " Bee");
}

TEST_F(BookmarkCommands, ABookmarkToADocumentARebuildRemovedSaysSo) {
  library();
  start({'b', key::CtrlB});
  library(false);
  const auto again = second_run({key::AltB, key::Enter});
  // The failed Enter leaves the list open, with the message on the bottom line.
  EXPECT_EQ(again->pc.row_trimmed(0), " Bookmarks");
  EXPECT_EQ(again->pc.row_trimmed(24).substr(1, 53), "This bookmark's document is no longer in the library.");
}

TEST_F(BookmarkCommands, ADamagedStateFileIsIgnoredWithAMessage) {
  library();
  start();
  const std::string path = t.reader.bookmarks.state_file();
  fs::create_directories(fs::path(path).parent_path());
  // The library line must carry the canonical path of lumo.cfg; with another path the file would
  // be foreign, not damaged. The fault is the third line, which has too few fields and text where
  // a number belongs. The temporary stream closes at the end of the statement, so the text is on
  // disk before the next key.
  std::ofstream(path) << "lumo bookmarks 1\nlibrary " << fs::canonical(dir.path() / "lumo.cfg").string()
                      << "\nV\t1\tnot a number\n";
  // The state file was written after start, so the bookmarks are read when first needed, not at
  // startup.
  press({key::AltB});
  EXPECT_EQ(message(), "The bookmarks file is damaged; it is ignored.");
  EXPECT_EQ(row(1), " None yet: Ctrl-B keeps the document shown at its place.");
  // The list itself is the document shown here, and it cannot be bookmarked; F6 returns to A,
  // which can.
  press({key::CtrlB});
  EXPECT_EQ(message(), "This document can't be bookmarked.");
  press({key::F6, key::CtrlB});
  EXPECT_EQ(message(), "Bookmark added: A title.") << "the next change writes a sound file";
  const auto again = second_run({key::AltB});
  EXPECT_EQ(again->pc.row_trimmed(2), "A title  (A, line 1)");
}

// A name is looked up as it was kept: one that the lookup would read as a
// volume qualifier is no document's name, never a fault of the reader.
TEST_F(BookmarkCommands, ABookmarkNamedLikeAQualifierIsNotLookedUp) {
  library();
  start();
  const std::string path = t.reader.bookmarks.state_file();
  fs::create_directories(fs::path(path).parent_path());
  // Both lines are well formed, so parsing accepts them and the names (vol and *(vol get as far as
  // being opened.
  std::ofstream(path) << "lumo bookmarks 1\nlibrary " << fs::canonical(dir.path() / "lumo.cfg").string()
                      << "\nV\t1\t1\t\t(vol\t0\tBroken\nV\t1\t1\t\t*(vol\t0\tStarred\n";
  // Home selects the first bookmark and Down the second. Alt-B opens the list afresh in each
  // round.
  for (const KeyCode down : {key::Home, key::Down}) {
    press({key::AltB, down, key::Enter});
    // exit_status stays empty as long as the reader has not ended.
    ASSERT_FALSE(exit_status) << "no internal error";
    EXPECT_EQ(message(), "This bookmark's document is no longer in the library.");
  }
}

TEST_F(BookmarkCommands, ALibraryBindingOnCtrlBWins) {
  hdx::Library lib = one_volume({{.name = "A", .text = "Document A.\n"}, {.name = "C", .text = "Document C.\n"}}, "A");
  lib.keys = {{key::CtrlB, "**C"}, {key::AltB, "**C"}};
  write(lib);
  start({key::CtrlB});
  EXPECT_EQ(row(0), "Document C.");
  // No state file means the built-in Ctrl-B did not run alongside the library's binding.
  EXPECT_FALSE(fs::exists(t.reader.bookmarks.state_file()));
}

// The saved place: kept at every orderly exit, opened by --resume.

TEST_F(BookmarkCommands, ResumeStartsWhereTheLastRunLeftOff) {
  library();
  // Alt-X asks before leaving, and y confirms. The place is saved on that exit.
  start({'b', key::PgDn, key::AltX, 'y'});
  ASSERT_EQ(exit_status, 0);
  EXPECT_TRUE(fs::exists(t.reader.saved_place.state_file()));
  // With no keys given, the screen shows just what the start itself opened.
  const auto resumed = second_run({}, true);
  EXPECT_EQ(resumed->pc.row_trimmed(0), " Bee");
  EXPECT_EQ(resumed->pc.row_trimmed(1), "Line 23");
  const auto usual = second_run({});
  EXPECT_EQ(usual->pc.row_trimmed(0), " A title") << "without --resume the entry document, as always";
}

// Ending where the last run ended leaves the file as it is (no replacement,
// no flush to the disk); ending elsewhere replaces it.
TEST_F(BookmarkCommands, TheSamePlaceAgainIsNotWrittenAgain) {
  library();
  start({'b', key::PgDn, key::AltX, 'y'});
  ASSERT_EQ(exit_status, 0);
  const fs::path place = t.reader.saved_place.state_file();
  struct stat before {};
  ASSERT_EQ(::stat(place.c_str(), &before), 0);
  // Repeating the same keys ends at the same document and line, so the text to save is identical.
  second_run({'b', key::PgDn, key::AltX, 'y'});
  struct stat same {};
  ASSERT_EQ(::stat(place.c_str(), &same), 0);
  // A new file put in place of the old one has a different inode number, so an equal number means
  // the file was not replaced.
  EXPECT_EQ(same.st_ino, before.st_ino) << "the same text is not written again";
  second_run({'c', key::AltX, 'y'});
  struct stat moved {};
  ASSERT_EQ(::stat(place.c_str(), &moved), 0);
  EXPECT_NE(moved.st_ino, before.st_ino) << "another place replaces the file";
  const auto resumed = second_run({}, true);
  EXPECT_EQ(resumed->pc.row_trimmed(0), "Document C.");
}

TEST_F(BookmarkCommands, ACancelledExitSavesNothing) {
  library();
  // The n takes back the exit, so the reader goes on and the later end of the script does not
  // count as an orderly exit.
  start({'b', key::AltX, 'n'});
  EXPECT_FALSE(fs::exists(t.reader.saved_place.state_file()));
}

TEST_F(BookmarkCommands, ASavedPlaceThatNoLongerOpensStartsAsUsual) {
  library();
  // Enter confirms the exit just as y does.
  start({'b', key::AltX, key::Enter});
  // The saved place points to B, which this rebuild removes, so resuming falls back to the entry
  // document with a message.
  library(false);
  const auto again = second_run({}, true);
  EXPECT_EQ(again->pc.row_trimmed(0), " A title");
  EXPECT_EQ(again->pc.row_trimmed(24).substr(1, 39), "Could not return to where you left off.");
}

TEST_F(BookmarkCommands, ADamagedSavedPlaceStartsAsUsual) {
  library();
  start({key::AltX, key::Enter});
  // The exit above has already created the state folder, which ofstream would not do. The new text
  // names another library and holds no place at all.
  std::ofstream(t.reader.saved_place.state_file()) << "lumo bookmarks 1\nlibrary /elsewhere\n";
  const auto again = second_run({}, true);
  EXPECT_EQ(again->pc.row_trimmed(0), " A title");
  EXPECT_EQ(again->pc.row_trimmed(24).substr(1, 39), "Could not return to where you left off.");
}

}  // namespace
}  // namespace lumo::testing
