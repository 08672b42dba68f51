// The saved place across two runs: the current view and the back, up and
// forward histories kept at an orderly exit and brought back by --resume,
// so that F6, Esc and Alt-Right walk after the resume exactly as they would
// have without the exit. The state folder is the test process's own.
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/scripted_run.h"
#include "reader/commands/place_file.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

namespace fs = std::filesystem;

// One run of the reader on the library of the test's folder.
struct ReaderRun {
  explicit ReaderRun(const std::vector<KeyCode>& keys, bool resume = false) {
    t.pc.push_keys(keys);
    ended = run_scripted([&] { t.reader.startup.run(Options{.resume = resume}); }).exited();
  }
  void press(const std::vector<KeyCode>& keys) {
    t.pc.push_keys(keys);
    ended = run_scripted([&] { t.reader.control.main_control(); }).exited();
  }
  void press(KeyCode key) { press(std::vector<KeyCode>{key}); }
  // Every cell with its colour, and the cursor: what the user sees.
  // (The rows above the message line alone leave the cursor out.)
  std::string screen(int rows = kScreenRows) const {
    const auto& video = t.pc.video();
    std::string cells(video.begin(), video.begin() + rows * kRowBytes);
    if (rows < kScreenRows) return cells;
    return cells + "@" + std::to_string(t.pc.cursor_row()) + "," + std::to_string(t.pc.cursor_col());
  }
  // The message at columns 1 to 55, before the hint.
  std::string message() const {
    std::string text = t.pc.row_text(24).substr(1, 55);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string state_file() const { return t.reader.saved_place.state_file(); }

  TestReader t;
  bool ended = false;
};

class SavedPlaceRuns : public Scenario {
 protected:
  // Volume 1000 (so that Esc climbs to the menus passed): menus A and B, a
  // long text C, a list L; volume 2: a long text E. `without` leaves one
  // document out of the build, as a rebuild that removed it; `moved` puts a
  // new document first, so that every other one lies elsewhere;
  // `e_moved` puts E into volume 1000 instead.
  void library(const std::string& without = "", bool moved = false, bool e_moved = false) {
    // Links to the document left out lead to a stand-in instead.
    const auto to = [&](const char* name) { return std::string(name == without ? "Other" : name); };
    std::vector<hdx::Document> docs;
    if (moved) docs.push_back({.name = "New", .text = "A document written before the others.\n"});
    docs.push_back({.name = "A",
                    .kind = Kind::Menu,
                    .links = {{"B", to("B")}, {"C", to("C")}, {"L", to("L")}},
                    .text = "[A title]\n<B> to B  <C> to C  <L> to L\n" + numbered_lines(40, "Aline")});
    docs.push_back({.name = "B",
                    .kind = Kind::Menu,
                    .links = {{"A", to("A")}, {"C", to("C")}, {"D", to("D")}, {"E", to("E")}},
                    .text = "<A> to A\n<C> to C\n<D> to D\n<E> to E\n"});
    docs.push_back({.name = "C", .text = "[Cee]\n" + numbered_lines(60)});
    docs.push_back({.name = "D", .text = "Document D.\n"});
    docs.push_back({.name = "L",
                    .kind = Kind::List,
                    .text = "[Pick]\n- One -> " + to("C") + "\n- Two -> " + to("D") + "\n- Three -> " + to("B") + "\n"});
    if (!without.empty()) docs.push_back({.name = "Other", .text = "Not the document left out.\n"});
    const hdx::Document e{.name = "E", .text = "[Eee]\n" + numbered_lines(50, "Eline")};
    if (e_moved) docs.push_back(e);
    std::erase_if(docs, [&](const hdx::Document& d) { return d.name == without; });
    hdx::Library lib = one_volume(std::move(docs), "A");
    lib.domains[0].volumes[0].number = 1000;
    auto& second = lib.domains[0].add_volume(2, "vol2.ddb");
    second.add_document({.name = "Filler", .text = "Volume 2 is never empty.\n"});
    if (without != "E" && !e_moved) second.add_document(e);
    write(lib);
  }

  // Runs `setup` and exits, runs `between` (a rebuild), and returns the
  // resumed run.
  std::unique_ptr<ReaderRun> exit_and_resume(std::vector<KeyCode> setup, const std::function<void()>& between = {}) {
    setup.insert(setup.end(), {key::AltX, 'y'});
    ReaderRun first(setup);
    EXPECT_TRUE(first.ended);
    EXPECT_TRUE(fs::exists(first.state_file()));
    if (between) between();
    return std::make_unique<ReaderRun>(std::vector<KeyCode>{}, true);
  }

  std::string saved_text() const {
    std::ifstream in(ReaderRun({}).state_file(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void write_saved(const std::string& text) const {
    const std::string path = ReaderRun({}).state_file();
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
};

constexpr std::string_view kCouldNot = "Could not return to where you left off.";

// After the same keys, a run that went on and a run that exited and was
// resumed show the same screen after every key of the walk.
TEST_F(SavedPlaceRuns, TheHistoriesWalkAfterAResumeAsBeforeTheExit) {
  struct Case {
    const char* what;
    std::vector<KeyCode> setup;
    std::vector<KeyCode> walk;
  };
  std::vector<KeyCode> wrapped;  // more openings than a history holds
  for (int i = 0; i < 13; ++i) wrapped.insert(wrapped.end(), {'b', 'a'});
  wrapped.insert(wrapped.end(), {key::PgDn, 'c', key::PgDn});
  std::vector<KeyCode> walk_all(23, key::F6);
  walk_all.insert(walk_all.end(), {'d', key::F6, key::AltRight, key::Esc});
  const Case cases[] = {
      {"back through places", {'b', 'c', key::PgDn, key::PgDn}, {key::F6, key::F6, key::F6, key::F6}},
      {"forward after back", {'b', 'e', key::PgDn, key::F6, key::F6}, {key::AltRight, key::AltRight, key::F6, key::AltRight, key::AltRight}},
      {"up to the menus", {'l', key::Down, key::Enter, key::PgDn}, {key::Esc, key::F6, key::Esc, key::AltRight}},
      {"a list's line cursor", {'l', key::Down, key::Down, key::Enter}, {key::F6, key::Enter, key::F6, key::Esc}},
      {"a menu's link cursor", {'b', key::Down, key::Down, 'e', key::PgDn}, {key::F6, key::Enter, key::Esc}},
      {"back, then a new opening", {'b', 'c', key::F6, key::F6}, {key::AltRight, key::F6, 'l', key::F6, key::AltRight}},
      {"rings that wrapped", wrapped, walk_all},
  };
  library();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderRun went_on(c.setup);
    const auto resumed = exit_and_resume(c.setup);
    EXPECT_EQ(resumed->message(), "");
    EXPECT_EQ(resumed->screen(kScreenRows - 1), went_on.screen(kScreenRows - 1));
    for (std::size_t i = 0; i < c.walk.size(); ++i) {
      SCOPED_TRACE("walk key " + std::to_string(i));
      went_on.press(c.walk[i]);
      resumed->press(c.walk[i]);
      ASSERT_EQ(resumed->screen(), went_on.screen()) << resumed->t.pc.screen_text();
    }
  }
}

// The Keys document, the Bookmarks list and a search's results are the
// reader's own: an exit from one keeps the place F6 would go back to.
TEST_F(SavedPlaceRuns, AnExitFromADocumentTheReaderMadeKeepsThePlaceBehindIt) {
  library();
  for (const KeyCode made : {KeyCode('?'), key::AltB}) {
    SCOPED_TRACE(made);
    const std::vector<KeyCode> setup = {'b', 'e', key::PgDn, made};
    ReaderRun went_on(setup);
    went_on.press(key::F6);
    const auto resumed = exit_and_resume(setup);
    EXPECT_EQ(resumed->screen(kScreenRows - 1), went_on.screen(kScreenRows - 1)) << "E where F6 showed it";
    went_on.press(key::F6);
    resumed->press(key::F6);
    EXPECT_EQ(resumed->screen(), went_on.screen()) << "and B behind it";
  }
}

TEST_F(SavedPlaceRuns, ADocumentARebuildMovedIsFoundAgainByItsName) {
  library();
  const std::vector<KeyCode> setup = {'b', 'c', key::PgDn};
  ReaderRun went_on(setup);
  went_on.press(key::F6);
  const std::string b_as_left = went_on.screen(kScreenRows - 1);
  const auto resumed = exit_and_resume(setup, [&] { library("", true); });
  EXPECT_EQ(resumed->t.pc.row_trimmed(0), " Cee");
  EXPECT_EQ(resumed->t.pc.row_trimmed(1), "Line 23") << "at the line it was left at";
  resumed->press(key::F6);
  EXPECT_EQ(resumed->screen(kScreenRows - 1), b_as_left);
}

TEST_F(SavedPlaceRuns, ADocumentARebuildMovedToAnotherVolumeIsFoundThere) {
  library();
  const std::vector<KeyCode> setup = {'b', 'e', key::PgDn, key::F6};
  ReaderRun went_on(setup);
  went_on.press(key::AltRight);
  const std::string e_as_left = went_on.screen(kScreenRows - 1);
  const auto resumed = exit_and_resume(setup, [&] { library("", false, true); });
  resumed->press(key::AltRight);
  EXPECT_EQ(resumed->message(), "Next document.");
  EXPECT_EQ(resumed->screen(kScreenRows - 1), e_as_left);
}

TEST_F(SavedPlaceRuns, HistoryEntriesARebuildRemovedAreDropped) {
  const auto resumed_after = [&](const std::vector<KeyCode>& setup, const std::string& removed) {
    library();
    return exit_and_resume(setup, [&] { library(removed); });
  };
  // Back history A, B; C shown.
  auto back = resumed_after({'b', 'c'}, "B");
  EXPECT_EQ(back->t.pc.row_trimmed(0), " Cee");
  back->press(key::F6);
  EXPECT_EQ(back->t.pc.row_trimmed(0), " A title") << "the removed B was passed over";
  back->press(key::F6);
  EXPECT_EQ(back->message(), "No previous document.");

  // Forward history: B (newest), then C.
  auto forward = resumed_after({'b', 'c', key::F6, key::F6}, "B");
  EXPECT_EQ(forward->t.pc.row_trimmed(0), " A title");
  forward->press(key::AltRight);
  EXPECT_EQ(forward->t.pc.row_trimmed(0), " Cee") << "the removed B was passed over";
  forward->press(key::AltRight);
  EXPECT_EQ(forward->message(), "No next document.");

  // Up history: A, then B; Esc from D climbs past B to A.
  auto up = resumed_after({'b', 'd'}, "B");
  EXPECT_EQ(up->t.pc.row_trimmed(0), "Document D.");
  up->press(key::Esc);
  EXPECT_EQ(up->t.pc.row_trimmed(0), " A title");
}

TEST_F(SavedPlaceRuns, ACurrentDocumentARebuildRemovedStartsAsUsual) {
  library();
  const auto resumed = exit_and_resume({'b', 'c'}, [&] { library("C"); });
  EXPECT_EQ(resumed->t.pc.row_trimmed(0), " A title");
  EXPECT_EQ(resumed->message(), kCouldNot);
  resumed->press(key::F6);
  EXPECT_EQ(resumed->message(), "No previous document.") << "none of the saved histories either";
}

TEST_F(SavedPlaceRuns, AnOlderSavedPlaceStillReads) {
  library();
  ReaderRun({});
  const std::string library_key = fs::canonical(dir.path() / "lumo.cfg").string();
  // What an older reader wrote: the current document alone, as a bookmark.
  write_saved("lumo bookmarks 1\nlibrary " + library_key + "\nV\t1000\t1\t\tC\t22\tCee\n");
  ReaderRun resumed({}, true);
  EXPECT_EQ(resumed.t.pc.row_trimmed(0), " Cee");
  EXPECT_EQ(resumed.t.pc.row_trimmed(1), "Line 23");
  resumed.press(key::F6);
  EXPECT_EQ(resumed.message(), "No previous document.");
  resumed.press({key::AltX, 'y'});
  EXPECT_TRUE(resumed.ended);
  EXPECT_EQ(saved_text().rfind("lumo place 2\n", 0), 0u) << "the next exit writes the new form";
  ReaderRun again({}, true);
  EXPECT_EQ(again.t.pc.row_trimmed(1), "Line 23");
}

// A file that was damaged, cut short or written for another library is
// ignored: the entry document, the message, and nothing of it used.
TEST_F(SavedPlaceRuns, ADamagedSavedPlaceIsIgnoredWithAMessage) {
  library();
  ReaderRun({'b', 'c', key::PgDn, key::F6, 'e', key::AltX, 'y'});
  const std::string sound = saved_text();
  ASSERT_NE(sound.find("\nslot\t"), std::string::npos);
  // The sound text with the first line that begins with `from` begun with `to`.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sound;
    const std::size_t at = text.find("\n" + from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at + 1, from.size(), to);
  };
  // The same with its whole line.
  const auto line_replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sound;
    const std::size_t at = text.find("\n" + from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at + 1, text.find('\n', at + 1) - at - 1, to);
  };
  // The same with field i of the line of the current view changed (here, V,
  // volume, offset, file, name, first_shown, select_pos, select_offset).
  const auto here_field = [&](std::size_t i, const std::string& to) {
    const std::size_t start = sound.find("\nhere\t") + 1;
    const std::size_t end = sound.find('\n', start);
    std::vector<std::string> f;
    std::stringstream fields(sound.substr(start, end - start));
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    EXPECT_EQ(f.size(), 9u);
    if (i < f.size()) f[i] = to;
    std::string line;
    for (const std::string& field : f) line += (line.empty() ? "" : "\t") + field;
    return sound.substr(0, start) + line + sound.substr(end);
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"cut in a line", sound.substr(0, sound.find("\nslot\t") + 8)},
      {"cut at a line's end", sound.substr(0, sound.rfind("forward\t"))},
      {"no end line", sound.substr(0, sound.size() - 4)},
      {"another library", replaced("library /", "library /elsewhere/")},
      {"another format", "lumo place 9" + sound.substr(sound.find('\n'))},
      {"a count above the ring", line_replaced("back\t", "back\t21\t0")},
      {"a next slot outside the ring", line_replaced("back\t", "back\t2\t20")},
      {"a slot outside the ring", replaced("slot\t0\t", "slot\t20\t")},
      {"slots out of order", replaced("slot\t1\t", "slot\t0\t")},
      {"a volume not a number", replaced("here\tV\t2\t", "here\tV\t2x\t")},
      {"a link offset out of range", here_field(8, "-2")},
      {"a position out of range", here_field(6, "2147483648")},
      {"a field too many", here_field(8, "-1\t0")},
      {"a line of its own", replaced("up\t", "sideways\t")},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_saved(c.text);
    ReaderRun resumed({}, true);
    EXPECT_FALSE(resumed.ended);
    EXPECT_EQ(resumed.t.pc.row_trimmed(0), " A title");
    EXPECT_EQ(resumed.message(), kCouldNot);
    resumed.press(key::F6);
    EXPECT_EQ(resumed.message(), "No previous document.");
  }
}

// Positions and names are only guesses until the document shows them to be
// its own: one that is not is never used.
TEST_F(SavedPlaceRuns, KeptPositionsThatAreNotLinesShowTheDocumentFromItsTop) {
  library();
  ReaderRun({'b', 'e', key::PgDn, key::AltX, 'y'});
  const std::string sound = saved_text();
  const std::size_t here = sound.find("\nhere\t");
  const std::size_t here_end = sound.find('\n', here + 1);
  std::string line = sound.substr(here + 1, here_end - here - 1);
  // here, V, volume, offset, file, name, first_shown, select_pos, select_offset
  std::vector<std::string> f;
  std::stringstream fields(line);
  for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
  ASSERT_EQ(f.size(), 9u) << line;
  const int first_shown = std::stoi(f[6]);
  struct Case {
    const char* what;
    std::string first;
  };
  const Case cases[] = {
      {"inside a line", std::to_string(first_shown + 1)},
      {"past the document's end", "2000000000"},
      {"in the header", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f[6] = c.first;
    std::string changed;
    for (const std::string& field : f) changed += (changed.empty() ? "" : "\t") + field;
    std::string text = sound;
    write_saved(text.replace(here + 1, line.size(), changed));
    ReaderRun resumed({}, true);
    EXPECT_EQ(resumed.t.pc.row_trimmed(0), " Eee");
    EXPECT_EQ(resumed.t.pc.row_trimmed(1), "Eline 1") << "from its top";
    resumed.press(key::F6);
    EXPECT_EQ(resumed.t.pc.row_trimmed(0), "<A> to A") << "the histories are still brought back";
  }
}

TEST_F(SavedPlaceRuns, ANameTheLookupWouldReadAsAQualifierIsNotLookedUp) {
  library();
  ReaderRun({'c', key::AltX, 'y'});
  std::string text = saved_text();
  const std::size_t at = text.find("\t\tC\t");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 4, "\t\t(vol\t");
  write_saved(text);
  ReaderRun resumed({}, true);
  EXPECT_FALSE(resumed.ended) << "no internal error";
  EXPECT_EQ(resumed.t.pc.row_trimmed(0), " A title");
  EXPECT_EQ(resumed.message(), kCouldNot);
}

// A library document shown as the user's own copy comes back as that copy;
// the one an index opened comes back as the library's own; a plain file
// comes back by its file name.
TEST_F(SavedPlaceRuns, UserCopiesAndPlainFilesComeBackAsTheyWereShown) {
  hdx::Library lib = one_volume({{.name = "Main",
                                  .kind = Kind::Menu,
                                  .links = {{"I", "Index"}, {"P", "Pears"}},
                                  .text = "<I> index <P> pears\n"},
                                 {.name = "Index", .kind = Kind::Index, .text = "[Index]\n- Pears -> Pears\n"},
                                 {.name = "Pears", .text = "Pears from the library.\n"}},
                                "Main");
  lib.add_domain("user", "").add_volume(0, "norvale.ddb");
  lib.user_documents.push_back({.name = "Pears", .text = "My own pears.\n"});
  lib.keys.push_back({key::F2, "@notes.txt"});
  lib.plain_files.push_back({.name = "notes.txt", .text = "Notes of my own.\n"});
  write(lib);
  const auto by_index = exit_and_resume({'i', key::Enter, key::F2});
  EXPECT_EQ(by_index->t.pc.row_trimmed(0), "Notes of my own.");
  by_index->press(key::F6);
  EXPECT_EQ(by_index->t.pc.row_trimmed(0), "Pears from the library.") << "as the index opened it";
  const auto by_link = exit_and_resume({'p', key::F2});
  by_link->press(key::F6);
  EXPECT_EQ(by_link->t.pc.row_trimmed(0), "My own pears.") << "as the link opened it";
  const auto at_copy = exit_and_resume({'p'});
  EXPECT_EQ(at_copy->t.pc.row_trimmed(0), "My own pears.");
}

TEST(PlaceFileText, ReadsBackWhatItWrites) {
  KeptPlace place;
  place.here = {.doc = docid_for(1000, 4242), .name = "Cee", .first_shown = 900, .select_pos = 0, .select_offset = -1};
  place.back = {.count = 2, .next = 3, .slots = {}};
  place.back.slots[1] = KeptView{.doc = docid_for(2, 7), .name = "B\tb", .first_shown = 5, .select_pos = 6,
                                 .select_offset = 3};
  DocId file;
  ASSERT_TRUE(docid_make_file(file, "notes.txt"));
  place.back.slots[2] = KeptView{.doc = file, .name = "", .first_shown = 150, .select_pos = 0, .select_offset = -1};
  place.forward = {.count = 1, .next = 19, .slots = {}};
  place.forward.slots[19] = place.here;
  KeptPlace read;
  ASSERT_EQ(PlaceFile::parse(PlaceFile::format("/lib/lumo.cfg", place), "/lib/lumo.cfg", read), PlaceFile::Read::ok);
  EXPECT_TRUE(read.here.doc == place.here.doc);
  EXPECT_EQ(read.here.first_shown, 900);
  EXPECT_EQ(read.back.count, 2);
  EXPECT_EQ(read.back.next, 3);
  EXPECT_FALSE(read.back.slots[0]);
  ASSERT_TRUE(read.back.slots[1]);
  EXPECT_EQ(read.back.slots[1]->name, "B b") << "a tab in a name would break the line apart";
  EXPECT_EQ(read.back.slots[1]->select_offset, 3);
  ASSERT_TRUE(read.back.slots[2]);
  EXPECT_EQ(read.back.slots[2]->doc.file_name(), "notes.txt");
  EXPECT_EQ(read.up.count, -1);
  ASSERT_TRUE(read.forward.slots[19]);
  EXPECT_EQ(read.forward.slots[19]->first_shown, 900);
  EXPECT_EQ(PlaceFile::parse(PlaceFile::format("/lib/lumo.cfg", place), "/other/lumo.cfg", read),
            PlaceFile::Read::foreign);
}

}  // namespace
}  // namespace lumo::testing
