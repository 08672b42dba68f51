// Alt-F7 on a library written by hdx_writer: the results document, its
// order and count, opening a hit at its line with the words marked, F6 back,
// the last results again, the Search Buffer left alone, and a stale index.
#include <gtest/gtest.h>

#include <filesystem>

#include "fulltext/index/index_writer.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "platform/key_codes.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

hdx::Library shelf() {
  hdx::Library lib;
  lib.entry = "Start";
  lib.add_domain("user", "Start").add_volume(0, "norvale.ddb");
  auto& vol = lib.add_domain("books", "Start").add_volume(1, "vol1.ddb");
  vol.add_document({.name = "Start", .text = "Welcome.\n"});
  vol.add_document({.name = "Printing", .text = "[Printing]\n\nPress F5 to print.\n"});
  std::string manual = "[Manual]\n";
  for (int i = 1; i <= 40; ++i) manual += "filler line " + std::to_string(i) + "\n";
  manual += "the printer prints printing pages\n";
  vol.add_document({.name = "Manual", .text = manual});
  vol.add_document({.name = "Notes", .text = "nothing here\n"});
  lib.user_documents.push_back({.name = "Notes", .text = "my printing notes\n"});
  return lib;
}

class LibrarySearchCommandTest : public Scenario {
 protected:
  static std::vector<KeyCode> alt_f7(std::string_view words) {
    std::vector<KeyCode> k{key::AltF7};
    for (char c : words) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    k.push_back(key::Enter);
    return k;
  }
  int row_starting(std::string_view text) const {
    for (int r = 0; r < 24; ++r)
      if (row(r).rfind(text, 0) == 0) return r;
    return -1;
  }
};

TEST_F(LibrarySearchCommandTest, ResultsBestFirstAndOpenedAtTheirLine) {
  write(shelf());
  start(alt_f7("printing"));
  EXPECT_EQ(message(), "3 documents matched.");
  EXPECT_EQ(row(0), " Library search: printing");
  // The title hit first; the users' copy of Notes stands in for it.
  const int first = row_starting("Printing");
  ASSERT_GE(first, 0);
  EXPECT_LT(first, row_starting("Notes"));
  EXPECT_LT(first, row_starting("Manual"));
  EXPECT_NE(row(row_starting("Notes")).find("my printing notes"), std::string::npos);

  // Shift-F7 still knows of no index search.
  press({key::ShiftF7});
  EXPECT_EQ(message(), "No index search has been done.");
  ASSERT_EQ(row(0), " Library search: printing");

  // Down to Manual's line and Enter: the document at its hit line, the word marked.
  const int manual = row_starting("Manual");
  std::vector<KeyCode> down(static_cast<std::size_t>(manual - first), key::Down);
  down.push_back(key::Enter);
  press(down);
  const int hit = row_starting("the printer prints printing pages");
  ASSERT_GE(hit, 0) << "the hit line is shown";
  const int col = static_cast<int>(std::string("the printer prints ").size());
  EXPECT_EQ(t.pc.attr_at(hit, col), kCursorSelect);
  EXPECT_EQ(t.pc.attr_at(hit, col + 7), kCursorSelect);
  EXPECT_NE(t.pc.attr_at(hit, col + 8), kCursorSelect);
  EXPECT_NE(t.pc.attr_at(hit, 4), kCursorSelect) << "printer is another word";

  press({key::F6});
  EXPECT_EQ(row(0), " Library search: printing") << "F6 comes back to the results";
  press({key::Home, key::F6, key::AltF7, key::Enter});
  EXPECT_EQ(row(0), " Library search: printing") << "Alt-F7 and Enter alone: the last results";
}

TEST_F(LibrarySearchCommandTest, NothingFoundAndNothingSearchedYet) {
  write(shelf());
  start({key::AltF7, key::Enter});
  EXPECT_EQ(message(), "No library search has been done.");
  press(alt_f7("zebra"));
  EXPECT_EQ(message(), "Not found.");
  press({key::AltF7, 'x', key::Esc});
  EXPECT_EQ(message(), "Search cancelled.");
}

TEST_F(LibrarySearchCommandTest, AStaleIndexIsSaidAndTheLibraryScanned) {
  write(shelf());
  {
    const hdx::LibraryFolder folder(dir.path() / "lumo.cfg");
    const fulltext::StoredLibrary source(folder);
    fulltext::write_index(source, folder.stamps(source.plain_file_names()), dir.path() / "lumo.fts");
  }
  start(alt_f7("printing"));
  EXPECT_EQ(message(), "3 documents matched.") << "a current index answers";
  // The volume changes after the index was written.
  const auto volume = dir.path() / "vol1.ddb";
  std::filesystem::last_write_time(volume, std::filesystem::last_write_time(volume) + std::chrono::seconds(5));
  press(alt_f7("printing"));
  EXPECT_EQ(message(), "3 documents matched. Library index out of date.");
}

}  // namespace
}  // namespace lumo::testing

namespace lumo::testing {
namespace {

TEST_F(LibrarySearchCommandTest, ADamagedVolumeIsPassedOver) {
  hdx::Library lib = shelf();
  auto& other = lib.add_domain("other", "Start").add_volume(2, "vol2.ddb_packed");
  other.add_document({.name = "Elsewhere", .text = numbered_lines(3000) + "printing elsewhere\n"});
  write(lib);
  // The packed volume's last chunk no longer decodes.
  std::string bytes = read_file("vol2.ddb_packed");
  bytes.replace(bytes.size() - 40, 40, std::string(40, '\0'));
  dir.write("vol2.ddb_packed", bytes);
  start(alt_f7("printing"));
  EXPECT_FALSE(exit_status) << "the reader goes on";
  EXPECT_EQ(message(), "3 documents matched. Some volumes could not be read.");
  EXPECT_EQ(row(0), " Library search: printing");
}

}  // namespace
}  // namespace lumo::testing
