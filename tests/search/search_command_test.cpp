// F7 and Shift-F7 on libraries written by hdx_writer: the Search Buffer
// built from an index, the search within a document, the pattern prompt.
#include "platform/key_codes.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

constexpr KeyCode F7 = key::F7, ShiftF7 = key::ShiftF7, Backspace = key::Backspace;

class SearchCommand : public Scenario {
 protected:
  // The rows of the window that show text, without their indentation.
  std::vector<std::string> shown_rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < 24; ++r)
      if (const std::string text = row(r); !text.empty()) rows.push_back(text.substr(text.find_first_not_of(' ')));
    return rows;
  }
  // Sends F7, one key per byte, then Enter. The cast through unsigned char keeps a byte above 0x7F
  // from being sign-extended into another key code. An empty pattern leaves F7 and Enter alone.
  std::vector<KeyCode> f7(std::string_view pattern) const {
    std::vector<KeyCode> k{F7};
    for (char c : pattern) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    k.push_back(key::Enter);
    return k;
  }
};

// The outline has three levels, so a hit can have parents above it and entries below. Of the two
// accented entries, one has its accent inside the word, the other at its start.
hdx::Library animals_library() {
  return one_volume({{.name = "Index",
                      .kind = Kind::Index,
                      .text = "[Animal index]\n"
                              "- Animals\n"
                              "  - Cats -> Cats\n"
                              "  - Dogs -> Dogs\n"
                              "    - Breeds -> Breeds\n"
                              "- Plants\n"
                              "  - Caf\xC3\xA9 trees -> Cats\n"
                              "  - \xC3\xA9t\xC3\xA9 flowers -> Cats\n"},
                     {.name = "Cats", .text = "Cats purr.\n"},
                     {.name = "Dogs", .text = "Dogs bark.\n"},
                     {.name = "Breeds", .text = "Many breeds.\n"}},
                    "Index");
}

// Only the Dogs entry contains dog. Its parent Animals and its sub-entry Breeds come with it,
// while its sibling Cats and the whole Plants branch stay out.
TEST_F(SearchCommand, IndexSearchKeepsParentsAndSubEntries) {
  write(animals_library());
  start(f7("dog"));
  // The index's own title line is no outline entry; its header records come along.
  const std::vector<std::string> dogs = {"Index Search Buffer", "Animals", "Dogs", "Breeds"};
  EXPECT_EQ(shown_rows(), dogs);
  EXPECT_EQ(t.reader.document.current().ref.kind(), kDocidMemory);
  EXPECT_TRUE(t.reader.document.is_index()) << "set up like the index it came from";

  // F6 leaves the Search Buffer first, because F7 is refused while it is shown.
  press({key::F6});
  press(f7("ANIMALS"));
  const std::vector<std::string> animals = {"Index Search Buffer", "Animals", "Cats", "Dogs", "Breeds"};
  EXPECT_EQ(shown_rows(), animals);

  // Enter on an entry of the Search Buffer opens its document.
  press({key::F6, F7, 'b', 'r', 'e', 'e', 'd', 's', key::Enter});
  // End goes to the last entry, so the next keys open the right document only if Breeds is last.
  ASSERT_EQ(shown_rows().back(), "Breeds");
  press({key::End, key::Enter});
  EXPECT_EQ(row(0), "Many breeds.");
}

// The accent inside the word folds to a plain e, so cafe finds its entry. Folded, the flowers
// entry would contain ete, but that hit would begin at an accented letter.
TEST_F(SearchCommand, AccentsFoldButAHitCannotBeginAtOne) {
  write(animals_library());
  start(f7("cafe"));
  EXPECT_EQ(shown_rows().back(), "Caf\x82 trees");
  press({key::F6});
  press(f7("ete"));
  EXPECT_EQ(message(), "Not found.");
}

TEST_F(SearchCommand, ShiftF7ShowsTheLastSearchBuffer) {
  write(animals_library());
  start({ShiftF7});
  EXPECT_EQ(message(), "No index search has been done.");
  press(f7("zebra"));
  EXPECT_EQ(message(), "Not found.");
  press({ShiftF7});
  // The failed search for zebra still counts as a search: it leaves a buffer with the title row
  // alone, which Shift-F7 now shows in place of the refusal.
  const std::vector<std::string> empty = {"Index Search Buffer"};
  EXPECT_EQ(shown_rows(), empty);
  press({F7});
  EXPECT_EQ(message(), "Can't search the Search Buffer.");
}

TEST_F(SearchCommand, InDocumentSearchRepeatsWithEnterAndHighlightsTheHit) {
  std::string text = "[Title]\n";
  // The two hits stand 45 lines apart, more than the 24 rows checked below, so the screen can show
  // just one at a time.
  for (int i = 1; i <= 60; ++i) text += (i == 5 || i == 50) ? "a line with the Needle in it\n" : "filler line\n";
  write(one_volume({{.name = "Doc", .text = text}}, "Doc"));
  start(f7("needle"));
  int hit_row = -1;
  for (int r = 0; r < 24; ++r)
    if (row(r) == "a line with the Needle in it") hit_row = r;
  ASSERT_GE(hit_row, 0);
  // The text before the hit is 16 characters long, so Needle fills columns 16 to 21. Columns 15
  // and 22, its neighbours, must keep the normal colour.
  const int column = static_cast<int>(std::string("a line with the ").size());
  EXPECT_EQ(t.pc.attr_at(hit_row, column), kCursorSelect);
  EXPECT_EQ(t.pc.attr_at(hit_row, column + 5), kCursorSelect);
  EXPECT_EQ(t.pc.attr_at(hit_row, column + 6), kMain);
  EXPECT_EQ(t.pc.attr_at(hit_row, column - 1), kMain);
  const TextPos first_hit = t.reader.search.search_pos();
  ASSERT_NE(first_hit, 0);
  press({F7, key::Enter});  // Enter alone: the next hit
  EXPECT_GT(t.reader.search.search_pos(), first_hit);
  // The second hit was the last, and repeating does not wrap round to the first.
  press({F7, key::Enter});
  EXPECT_EQ(message(), "Not found.");
  press(f7("needle"));  // typed anew: from the top again
  EXPECT_EQ(t.reader.search.search_pos(), first_hit);
}

// In a document, lait is missed because it follows an accented letter on its line; the next line
// is searched as usual. The index search folds such letters instead.
TEST_F(SearchCommand, InDocumentSearchStopsAtAccentedLetters) {
  write(one_volume({{.name = "Doc", .text = "caf\xC3\xA9 au lait\nplain words here\n"}}, "Doc"));
  start(f7("lait"));
  EXPECT_EQ(message(), "Not found.");
  press(f7("words"));
  EXPECT_NE(message(), "Not found.");
}

TEST_F(SearchCommand, PromptEditing) {
  write(one_volume({{.name = "Doc", .text = "alpha beta\n"}}, "Doc"));
  start({F7, key::Enter});
  EXPECT_EQ(message(), "No search pattern specified.");

  // Backspace at the empty prompt does no harm, and the later one removes the x. That leaves bet,
  // found inside beta.
  press({F7, Backspace, 'b', 'x', Backspace, 'e', 't', key::Enter});
  EXPECT_EQ(t.reader.search.search_pattern(), "bet");
  EXPECT_NE(message(), "Not found.");

  press({F7, 'q', key::Esc});
  EXPECT_EQ(message(), "Search cancelled.");
  EXPECT_EQ(t.reader.search.search_pattern(), "bet") << "Enter after Esc repeats the previous pattern";

  // 64 characters end the input without Enter: the next key is a command.
  std::vector<KeyCode> long_pattern{F7};
  for (int i = 0; i < 64; ++i) long_pattern.push_back('z');
  long_pattern.push_back(key::AltV);  // Alt-V, the build banner
  press(long_pattern);
  EXPECT_EQ(t.reader.search.search_pattern(), std::string(64, 'z'));
  EXPECT_EQ(message().substr(0, 12), "LUMO created");
}

TEST_F(SearchCommand, TruncatesASearchBufferThatWouldOutgrowItsBlock) {
  std::string text = "[Big index]\n";
  // Each entry matches and takes 50 to 52 bytes, over 10,000 in all against the 4096 allowed.
  for (int i = 0; i < 200; ++i) text += "- entry number " + std::to_string(i) + " with a hit and some padding text\n";
  write(one_volume({{.name = "Index", .kind = Kind::Index, .text = text}}, "Index"));
  start(f7("hit"));
  EXPECT_EQ(message(), "Too many items -- search truncated.");
  EXPECT_EQ(t.reader.document.current().ref.kind(), kDocidMemory);
  EXPECT_LE(t.reader.library.memdoc_length(), 4096);
  press({key::End});
  EXPECT_EQ(message(), "End of document.");
}

}  // namespace
}  // namespace lumo::testing
