// A walk through the library that ships with lumo, as built by the build:
// every link of every menu leads somewhere, the help, the index search, the
// up history and the long document behave as its text promises.
#include <gtest/gtest.h>

#include <set>

#include "platform/key_codes.h"
#include "tests/shipped/shipped_fixture.h"

namespace lumo::testing {
namespace {

// Follows every text label of every menu reachable from the entry menu and
// comes back with F6; each target must set up and show something new.
TEST_F(ShippedLibrary, EveryLinkOfEveryMenuLeadsToADocument) {
  start();
  ASSERT_EQ(title(), " lumo - a reader for libraries of documents");
  ASSERT_EQ(t.reader.service.last_error_code(), "");

  std::set<std::string> seen_menus;
  std::vector<std::string> menus_to_visit = {"**Main", "**Tour", "**Links", "**TourVolumes"};
  int followed = 0;
  for (const std::string& menu : menus_to_visit) {
    press({});
    ASSERT_NE(t.reader.navigator.open_named(menu), 0) << menu;
    ASSERT_TRUE(t.reader.document.is_menu()) << menu;
    const std::string menu_title = title();
    std::vector<std::string> labels;
    for (LinkHandle h = t.reader.document.next_link(0); h != 0; h = t.reader.document.next_link(h))
      labels.emplace_back(t.reader.document.link_label(h));
    ASSERT_FALSE(labels.empty()) << menu;
    for (const std::string& label : labels) {
      const unsigned char first = static_cast<unsigned char>(label[0]);
      if (first < 0x20 || label == "X") continue;  // key labels are keys; X is the exit
      std::vector<KeyCode> typed;
      for (char c : label) typed.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
      press(typed);
      EXPECT_EQ(t.reader.service.last_error_code(), "") << menu << " " << label;
      EXPECT_EQ(message().find("Can't get document."), std::string::npos) << menu << " " << label;
      EXPECT_NE(title(), menu_title) << menu << " " << label << " showed nothing new";
      ++followed;
      press({key::F6});
      EXPECT_EQ(title(), menu_title) << "F6 after " << menu << " " << label;
    }
  }
  EXPECT_GE(followed, 15);
}

TEST_F(ShippedLibrary, F1OpensTheHelpAndTheTourHasItsOwn) {
  start({key::F1});
  EXPECT_EQ(title(), " Help");
  EXPECT_TRUE(screen_has("F6 to go back   F1-HELP"));
  press({key::Esc});  // up to the menu the help was opened from
  EXPECT_EQ(title(), " lumo - a reader for libraries of documents");
  press({'j', key::F1});
  EXPECT_EQ(title(), " Help for the tour") << "the domain binding wins in the tour's volume";
}

TEST_F(ShippedLibrary, IndexSearchBuildsASearchBuffer) {
  start({'d'});
  ASSERT_EQ(title(), " Index of topics");
  EXPECT_TRUE(t.reader.document.is_index());
  press({key::F7, 'c', 'o', 'l', 'o', 'u', 'r', key::Enter});
  EXPECT_EQ(t.reader.document.current().ref.kind(), kDocidMemory);
  EXPECT_TRUE(screen_has("Index Search Buffer"));
  EXPECT_TRUE(screen_has("Alt-F9 colours"));
  EXPECT_TRUE(screen_has("Saving the colours"));
  EXPECT_FALSE(screen_has("Paging"));
  press({key::F6, key::ShiftF7});
  EXPECT_TRUE(screen_has("Saving the colours")) << "Shift-F7 shows the Search Buffer again";
  // Enter on an entry of the Search Buffer opens its document.
  press({key::End, key::Enter});
  EXPECT_EQ(title(), " Colours");
}

TEST_F(ShippedLibrary, EscClimbsBackToTheEntryMenu) {
  start({'j', 'a'});
  ASSERT_EQ(title(), " Volumes and documents");
  press({key::Esc});  // up to the last menu passed
  EXPECT_EQ(title(), " A tour of a library");
  press({key::Esc});
  EXPECT_EQ(title(), " lumo - a reader for libraries of documents");
  press({key::Esc});  // nothing left to climb to: the exit prompt waits for its answer
  EXPECT_EQ(message().substr(0, 33), "Press Y or Enter to exit program.");
  press({key::Esc, 'n'});
  EXPECT_EQ(message().substr(0, 15), "Exit cancelled.");
  EXPECT_EQ(title(), " lumo - a reader for libraries of documents");
}

TEST_F(ShippedLibrary, TheLongDocumentScrollsToItsEndAndBack) {
  start({'k'});
  ASSERT_EQ(title(), " A long document: an almanac of small stories");
  press({key::End});
  EXPECT_EQ(message().substr(0, 16), "End of document.");
  EXPECT_TRUE(screen_has("The end of the almanac."));
  EXPECT_TRUE(screen_has("64.40"));
  for (int i = 0; i < 5; ++i) press({key::PgUp});
  EXPECT_FALSE(screen_has("The end of the almanac."));
  press({key::Home});
  EXPECT_TRUE(screen_has("This document is long on purpose."));
  press({key::PgDn, key::Down});
  EXPECT_FALSE(screen_has("This document is long on purpose."));
  press({key::F7, 'h', 'a', 'r', 'b', 'o', 'u', 'r', key::Enter});
  EXPECT_TRUE(screen_has("harbour"));
}

TEST_F(ShippedLibrary, ContentsListOfPlainFilesAndTheUsersCopy) {
  start({key::F3});
  EXPECT_TRUE(t.reader.document.is_contents_list());
  EXPECT_TRUE(screen_has("About lumo"));
  press({key::Enter});
  EXPECT_EQ(title(), "About lumo");
  press({key::F6, key::End, key::Enter});
  EXPECT_EQ(message().substr(0, 19), "Document not found.");
  press({key::F6, 'l'});
  EXPECT_TRUE(screen_has("This page is your own copy")) << "norvale.usr holds a copy of Notes";
}

}  // namespace
}  // namespace lumo::testing
