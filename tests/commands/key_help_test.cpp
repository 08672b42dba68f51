// `?` and the Keys document: the reader's keys and the library's bindings
// that apply in the current document's domain; a generated document of its
// own that leaves the Search Buffer alone.
#include <algorithm>
#include <filesystem>

#include "reader/library/generated_document.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Index entries enough to page down.
std::string more_entries() {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "- Entry " + std::to_string(i) + " -> Dogs\n";
  return text;
}

class KeyHelpDocument : public Scenario {
 protected:
  // Two domains: "books" (volume 1) binds F1 to Help and F3 to a name found
  // nowhere; "other" (volume 2) binds F1 to Other help. The library binds F1
  // to Library help and F2 to Glossary.
  void library(std::vector<hdx::KeyBinding> library_keys = {{key::F1, "**LibraryHelp"}, {key::F2, "**Glossary"}}) {
    hdx::Library lib;
    lib.entry = "Index";
    auto& books = lib.add_domain("books", "Index");
    books.keys = {{key::F1, "**Help"}, {key::F3, "**Gone"}};
    auto& vol = books.add_volume(1, "vol1.ddb");
    vol.add_document({.name = "Index",
                      .kind = Kind::Index,
                      .text = "[Animal index]\n- Animals\n  - Cats -> Cats\n  - Dogs -> Dogs\n" + more_entries()});
    vol.add_document({.name = "Cats", .links = {{"O", "OtherDoc"}}, .text = "<O> Cats purr.\n"});
    vol.add_document({.name = "Dogs", .text = "Dogs bark.\n"});
    vol.add_document({.name = "Help", .text = "Help text.\n"});
    vol.add_document({.name = "LibraryHelp", .text = "Library help.\n"});
    vol.add_document({.name = "Glossary", .text = "Glossary.\n"});
    // The library writer refuses a binding to an unknown name, so Gone must exist while the
    // library is written. Its volume file is deleted afterwards.
    books.add_volume(3, "gone.ddb").add_document({.name = "Gone", .text = "Removed below.\n"});
    auto& other = lib.add_domain("other", "OtherDoc");
    other.keys = {{key::F1, "**OtherHelp"}};
    auto& vol2 = other.add_volume(2, "vol2.ddb");
    vol2.add_document({.name = "OtherDoc", .text = "Another domain.\n"});
    vol2.add_document({.name = "OtherHelp", .text = "Other help.\n"});
    lib.keys = std::move(library_keys);
    write(lib);
    std::filesystem::remove(dir.path() / "gone.ddb");  // F3's document is now found nowhere
  }

  // The rows of the window, trimmed.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    // Row 24, the message line, is left out.
    for (int r = 0; r < 24; ++r) out.push_back(row(r));
    return out;
  }
  // The whole row has to match, leading blanks included; part of a row is not enough.
  bool shows(const std::string& line) const {
    const auto all = rows();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Builds the row as the Keys document lays it out: two blanks, the key, blanks up to column 26,
  // then the name. "  F1" has 4 characters and gets 22 blanks. A key of more than 24 characters
  // would be cut by resize().
  bool shows_binding(const std::string& key, const std::string& name) const {
    std::string line = "  " + key;
    line.resize(26, ' ');
    return shows(line + name);
  }
};

TEST_F(KeyHelpDocument, ListsTheReaderKeysAndTheBindingsOfTheDomain) {
  library();
  start({key::Down, key::Down, '?'});
  EXPECT_EQ(row(0), " Keys");
  EXPECT_TRUE(shows("  F6, -, Alt-Left         back to the previous document"));
  EXPECT_TRUE(shows("  Alt-Right, Shift-F6     forward again to the document going back left"));
  // The list of reader keys comes first, and the bindings of the library are on the next page.
  press({key::PgDn});
  EXPECT_TRUE(shows(" Keys of this library"));
  EXPECT_TRUE(shows_binding("F1", "Help")) << "the domain's binding of F1 beats the library's";
  EXPECT_TRUE(shows_binding("F2", "Glossary"));
  EXPECT_FALSE(shows_binding("F3", "Gone")) << "a name found nowhere is no binding";
  // The library's own F1 must not be listed beside the domain's, which hides it.
  EXPECT_FALSE(shows_binding("F1", "LibraryHelp"));
}

TEST_F(KeyHelpDocument, InAnotherDomainItsOwnBindingsShow) {
  library();
  // Enter opens Cats from the index, and "o" follows its link to OtherDoc in the other domain. The
  // Keys document is then made for that domain, while F2 still comes from the library.
  start({key::Enter, 'o', '?', key::PgDn});
  EXPECT_TRUE(shows_binding("F1", "OtherHelp"));
  EXPECT_TRUE(shows_binding("F2", "Glossary"));
  EXPECT_FALSE(shows_binding("F1", "Help"));
}

TEST_F(KeyHelpDocument, EscLeavesItAsTheDocumentWasLeft) {
  library();
  // The title, Animals, Cats and Dogs take rows 0 to 3, so Entry 20 is in row 23. PgDn keeps that
  // line and moves it to row 1.
  start({key::PgDn, '?'});
  ASSERT_EQ(row(0), " Keys");
  press({key::Esc});
  EXPECT_EQ(row(0), " Animal index");
  EXPECT_EQ(row(1), "    Entry 20") << "the index as it was paged down";
}

TEST_F(KeyHelpDocument, PlusLeavesItAsEscDoes) {
  library();
  start({'?', '+'});
  EXPECT_EQ(row(0), " Animal index");
  // Volume 1 is too low for the up history, so "+" would elsewhere raise the exit prompt. The
  // message shows that it went back instead.
  EXPECT_EQ(message(), "Previous document.");
}

TEST_F(KeyHelpDocument, F6LeavesIt) {
  library();
  start({'?', key::F6});
  EXPECT_EQ(row(0), " Animal index");
}

TEST_F(KeyHelpDocument, ALibraryBindingOnTheQuestionMarkWins) {
  // The argument replaces both default library bindings, so only "?" is bound for the whole
  // library.
  library({{'?', "**Glossary"}});
  start({'?'});
  EXPECT_EQ(row(0), "Glossary.");
}

TEST_F(KeyHelpDocument, TheSearchBufferStaysWhatTheLastSearchMade) {
  library();
  start({key::F7, 'd', 'o', 'g', key::Enter});
  // The search has to have opened a document held in memory, or the row kept below would not be
  // one of its hits.
  ASSERT_EQ(t.reader.document.ref().kind(), kDocidMemory);
  const std::string buffer_row = row(2);
  press({'?'});
  EXPECT_EQ(row(0), " Keys");
  // Esc leaves the Keys document, and Shift-F7 then asks for the results again.
  press({key::Esc, key::ShiftF7});
  EXPECT_EQ(row(2), buffer_row) << "Shift-F7 shows the hits of the search, not the Keys document";
  // The Keys document is generated too, so the id is compared as well as the text.
  EXPECT_EQ(t.reader.document.ref(), Search::search_buffer_id());
}

TEST_F(KeyHelpDocument, ForwardReturnsToTheKeysDocument) {
  library();
  // F6 puts the Keys document into the forward history like any other view, and Alt-Right opens it
  // again from there.
  start({'?', key::F6, key::AltRight});
  EXPECT_EQ(row(0), " Keys");
  EXPECT_EQ(message(), "Next document.");
}

TEST_F(KeyHelpDocument, AGeneratedDocumentLongerThanAChunkReadsToItsEnd) {
  library();
  start();
  GeneratedDocument doc('T', "Long");
  // 300 lines of 46 to 48 characters make over 14,000 characters of text.
  for (int i = 1; i <= 300; ++i) doc.add_line("Generated line " + std::to_string(i) + " padded to be longer than most");
  // The bytes must be stored under 'G' before the document with that id is opened.
  t.reader.library.set_generated('G', doc.bytes());
  ASSERT_TRUE(t.reader.navigator.open_document(GeneratedDocument::id('G'), false));
  EXPECT_EQ(row(0), "Generated line 1 padded to be longer than most");
  press({key::End});
  // End puts the last line in the bottom row of the window, which takes reading through to the end
  // of the document.
  EXPECT_EQ(row(23), "Generated line 300 padded to be longer than most");
  // Going back to the first line shows that the beginning can be read again after the end.
  press({key::Home});
  EXPECT_EQ(row(0), "Generated line 1 padded to be longer than most");
}

}  // namespace
}  // namespace lumo::testing
