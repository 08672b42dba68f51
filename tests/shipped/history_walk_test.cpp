// The two ways back out of the shipped library, from every place in it:
// Esc, pressed again and again, climbs to the exit prompt (as the help
// promises), and F6 walks the history back to "No previous document."
// without going round in a loop. Every document of the library is a
// starting place, reached by its name from the main menu, and so is each of
// them with the help (F1) opened on top, the contents list (F3) with each of
// its plain files, and the Search Buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hdx/extract.h"
#include "platform/key_codes.h"
#include "tests/shipped/shipped_fixture.h"

namespace lumo::testing {
namespace {

constexpr int kMostPresses = 30;
constexpr KeyCode kF4 = 0x13E;  // bound by two pages of the library
constexpr std::string_view kExitPrompt = "Press Y or Enter to exit program.";
constexpr std::string_view kNoPrevious = "No previous document.";

// A starting place: the document opened by name (empty for the main menu),
// then the keys.
struct Start {
  std::string name;
  std::vector<KeyCode> keys;
  std::string label() const {
    std::string s = name.empty() ? "Main" : name;
    for (KeyCode k : keys) s += " " + std::to_string(k);
    return s;
  }
};

class HistoryWalk : public ::testing::Test, public ShippedFolder {
 protected:
  // Every document of the library by name, each also with F1 on top; the
  // contents list and each of its entries; the Search Buffer of the index.
  std::vector<Start> starting_places() const {
    const hdx::ReadLibrary lib = hdx::read_library(std::filesystem::path(LUMO_SHIPPED_LIBRARY) / "lumo.cfg");
    std::vector<Start> places{{"", {}}, {"", {key::F1}}};
    for (const hdx::Domain& d : lib.library.domains)
      for (const hdx::Volume& v : d.volumes)
        for (const hdx::Document& doc : v.documents) {
          places.push_back({doc.name, {}});
          places.push_back({doc.name, {key::F1}});
        }
    places.push_back({"", {key::F3}});
    for (const hdx::PlainFile& f : lib.library.plain_files)
      if (f.contents)
        for (std::size_t i = 0, n = entries_of(f); i < n; ++i) {
          std::vector<KeyCode> keys{key::F3};
          keys.insert(keys.end(), i, key::Down);
          keys.push_back(key::Enter);
          places.push_back({"", keys});
        }
    places.push_back({"Index", {key::F7, 'c', 'o', 'l', 'o', 'u', 'r', key::Enter}});
    return places;
  }

  // A fresh reader at the starting place.
  static void go_to(ShippedSession& s, const Start& place) {
    s.start();
    if (!place.name.empty()) {
      s.press({});
      ASSERT_NE(s.t.reader.navigator.open_named("**" + place.name), 0) << place.name;
    }
    s.press(place.keys);
    ASSERT_EQ(s.t.reader.service.last_error_code(), "") << place.label();
  }

  // Presses the key until the message line begins with `wanted`; the number
  // of presses, or 0 when it never came.
  static int presses_until(ShippedSession& s, KeyCode k, std::string_view wanted) {
    for (int n = 1; n <= kMostPresses; ++n) {
      s.press({k});
      if (s.ended() || s.t.reader.service.last_error_code() != "") return 0;
      if (s.message().substr(0, wanted.size()) == wanted) return n;
    }
    return 0;
  }

 private:
  static std::size_t entries_of(const hdx::PlainFile& f) {
    std::size_t n = 0;
    for (std::size_t at = f.text.find("- "); at != std::string::npos; at = f.text.find("\n- ", at + 1)) ++n;
    return n;
  }
};

TEST_F(HistoryWalk, EscFromEveryPlaceReachesTheExitPrompt) {
  const auto places = starting_places();
  ASSERT_GT(places.size(), 30u);
  for (const Start& place : places) {
    ShippedSession s;
    go_to(s, place);
    EXPECT_NE(presses_until(s, key::Esc, kExitPrompt), 0)
        << "from " << place.label() << " Esc never offered to exit; it ended at \"" << s.title() << "\" with \""
        << s.message() << "\"";
    s.press({'n'});
    EXPECT_FALSE(s.ended()) << place.label();
  }
}

TEST_F(HistoryWalk, F6FromEveryPlaceReachesTheFirstDocument) {
  for (const Start& place : starting_places()) {
    ShippedSession s;
    go_to(s, place);
    EXPECT_NE(presses_until(s, key::F6, kNoPrevious), 0)
        << "from " << place.label() << " F6 went round without reaching the first document; it ended at \"" << s.title()
        << "\"";
    EXPECT_EQ(s.title(), " lumo - a reader for libraries of documents") << place.label();
  }
}

// The way a new user meets it: the help, then Esc until the program offers
// to end.
TEST_F(HistoryWalk, EscLeavesTheHelpAndThenOffersToExit) {
  ShippedSession s;
  s.start({key::F1});
  ASSERT_EQ(s.title(), " Help");
  s.press({key::Esc});
  EXPECT_EQ(s.title(), " lumo - a reader for libraries of documents");
  s.press({key::Esc});
  EXPECT_EQ(s.message().substr(0, kExitPrompt.size()), kExitPrompt);
}

// The keys the pages name do what the pages say of them.
TEST_F(HistoryWalk, EveryKeyAPageNamesDoesWhatThePageSays) {
  struct Promise {
    const char* page_says;
    std::vector<KeyCode> keys;
    const char* title;
  };
  const Promise promises[] = {
      {"Help: F2 shows the table of all keys", {key::F1, key::F2}, " The keys at a glance"},
      {"Help: Esc goes up to the menu you came from", {'j', key::F1, key::Esc}, " A tour of a library"},
      {"Help: F6 back to the document before", {'c', key::F1, key::F6}, " Links and menus"},
      {"Links: F2 opens the glossary", {'c', key::F2}, " Glossary"},
      {"Links: F4 goes back to the document before", {'c', kF4}, " lumo - a reader for libraries of documents"},
      {"Links: <Z1> leads back to the main menu", {'c', 'z', '1'}, " lumo - a reader for libraries of documents"},
      {"Main: F3 the contents list of plain files", {key::F3}, "About lumo"},  // its first entry
      {"Tour: F1 here is the tour's own help", {'j', key::F1}, " Help for the tour"},
      {"Tour: Esc climbs back up to the main menu", {'j', key::Esc}, " lumo - a reader for libraries of documents"},
      {"Tour: F4 goes back, like F6", {'j', kF4}, " lumo - a reader for libraries of documents"},
      {"Volumes: F2 goes back to the tour's menu", {'j', 'a', key::F2}, " A tour of a library"},
      {"Volumes: Esc climbs up through the menus passed", {'j', 'a', 'a', key::Esc}, " Volumes and documents"},
      {"Volumes: ... and on up", {'j', 'a', 'a', key::Esc, key::Esc}, " A tour of a library"},
  };
  for (const Promise& p : promises) {
    ShippedSession s;
    s.start(p.keys);
    EXPECT_EQ(s.title(), p.title) << p.page_says;
    EXPECT_EQ(s.t.reader.service.last_error_code(), "") << p.page_says;
  }
}

}  // namespace
}  // namespace lumo::testing
