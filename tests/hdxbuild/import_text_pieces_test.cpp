// The pieces the importers share: text made safe for the screen markup,
// document names the format accepts, links cut into parts, index outlines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "hdx/library.h"
#include "import/document_names.h"
#include "import/imported_library.h"
#include "import/index_outline.h"
#include "import/line_wrapper.h"
#include "import/linked_text.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

// Each input goes through display_text with fresh counts. The output is markup, not what the
// reader sees: a backslash before a character makes it show as itself.
TEST(ImportTextMarkup, EveryCharacterShowsAsItself) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"[a] b", "\\[a\\] b"},                            // brackets would highlight
      {"back\\slash", "back\\\\slash"},                  // a backslash escapes
      {"dot \xc2\xb7 here", "dot \\\xc2\xb7 here"},      // 0xFA shows as a blank unless escaped
      {"bell\x07 and esc\x1b[0m", "bell and esc\\[0m"},  // control characters go
      {"\xe2\x80\x9cquoted\xe2\x80\x9d", "\"quoted\""},  // folded into code page 437
  };
  for (const auto& c : cases) {
    FoldCounts counts;
    EXPECT_EQ(display_text(c.in, counts), c.out) << c.in;
  }
  // A line start that would be read as a command gets a backslash. The plain .hidden stays as it
  // is, so the guard goes by the whole word and not by the dot alone.
  EXPECT_EQ(guard_line_start(".Q"), "\\.Q");
  EXPECT_EQ(guard_line_start("/quit"), "\\/quit");
  EXPECT_EQ(guard_line_start(".Format"), "\\.Format");
  EXPECT_EQ(guard_line_start(".hidden"), ".hidden");
  // Stops are 8 columns apart and counted in characters, not bytes: after a come 7 blanks, and
  // after the two characters b and é, which take three bytes, come 6.
  EXPECT_EQ(expand_tabs("a\tb\xc3\xa9\tc"), "a       b\xc3\xa9      c");
  // A lone 0xE9 is not valid UTF-8, so the bytes are taken as Latin-1, where it is é.
  EXPECT_EQ(as_utf8("caf\xe9"), "caf\xc3\xa9");
}

TEST(ImportTextMarkup, WrapsAtTheWindowAndKeepsHighlightsOnEachLine) {
  FoldCounts counts;
  // The first line starts with the bullet and later lines with four blanks, and both count towards
  // the width of 20. The first line is 19 wide with its brackets, so four has to move down; the
  // highlight is closed at the break and opened again after the indent.
  LineWrapper w(counts, "  * ", "    ", 20);
  w.text("one two ");
  w.text("three four five six", true);
  w.text(" seven");
  const auto lines = w.finish();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  * one two [three]");
  EXPECT_EQ(lines[1], "    [four five six]");
  EXPECT_EQ(lines[2], "    seven");
  for (const auto& l : lines) EXPECT_LE(shown_width(l), 20u) << l;
  // The line's own indent is repeated on each piece. With it, "indented words" would need 17
  // columns, one too many, while "words that go" fills exactly 16.
  EXPECT_EQ(wrap_line("   indented words that go past", 16),
            (std::vector<std::string>{"   indented", "   words that go", "   past"}));
}

TEST(ImportDocumentNames, FitTheFormatAndNeverRepeat) {
  DocumentNames names;
  EXPECT_EQ(names.claim("Top"), "Top");
  EXPECT_EQ(names.claim("TOP"), "TOP~2") << "names are compared without case";
  EXPECT_EQ(names.claim("(dir)Top"), "_(dir)Top") << "\"(\" would be a volume qualifier";
  EXPECT_EQ(names.claim("**x"), "_**x");
  EXPECT_EQ(names.claim("@notes.txt"), "_@notes.txt") << "\"@\" names a plain file";
  EXPECT_EQ(names.claim("a -> b"), "a => b") << "\" ->\" separates an index entry's target";
  // Names are cut to 63 characters. The second claim of the same long name gives up two more
  // characters to make room for its suffix: 61 + 2 = 63.
  const std::string long_name(80, 'n');
  const std::string first = names.claim(long_name), second = names.claim(long_name);
  EXPECT_EQ(first.size(), 63u);
  EXPECT_EQ(second, std::string(61, 'n') + "~2");
  // Of the eight claims only the first, Top, came back as it was given.
  EXPECT_EQ(names.changed(), 7u);
}

// A text with more links than a link record holds becomes parts that link
// to each other; every part builds, and every target stays reachable.
TEST(ImportLinkedText, TooManyLinksAreCutIntoLinkedParts) {
  Library lib;
  lib.entry = "Big";
  Volume& v = lib.add_domain("d", "Big").add_volume(1000, "big.ddb_packed");
  DocumentNames names;
  // Taking Big first, in the same names that write() receives, means the further parts need names
  // of their own. The loop below finds the parts by the prefix Big.
  names.claim("Big");
  LinkedText text;
  for (int i = 0; i < 120; ++i) {
    // The 120 targets are added before the parts, so they take places 0 to 119 in v.documents and
    // the three parts follow at 120, 121 and 122.
    const std::string target = "doc" + std::to_string(i);
    v.add_document(Document{.name = target, .text = "x\n"});
    text.add_line("  " + text.mark(target) + " entry " + std::to_string(i));
  }
  const auto parts = text.write(v,
                                {.name = "Big",
                                 .kind = Kind::Menu,
                                 .header = {"[Big menu]"},
                                 .key_links = {Link{.label = Label("<Esc>"), .target = Target::previous()}}},
                                names);
  // The checks below index v.documents up to 122, so the test must stop here if there are fewer
  // parts.
  ASSERT_EQ(parts, 3u);
  // Building is a check in itself: a link to an unknown name or too many links in one document
  // would throw a BuildError.
  const BuiltLibrary built = build_library(lib);
  std::set<std::string> reached;
  for (const auto& d : v.documents) {
    if (d.name.rfind("Big", 0) != 0) continue;
    EXPECT_LE(d.links.size(), LinkedText::kMaxLinks) << d.name;
    for (const auto& l : d.links)
      if (l.target.name.rfind("doc", 0) == 0) reached.insert(l.target.name);
  }
  EXPECT_NE(v.documents[120].text.find("<AA>"), std::string::npos) << "more than 34 links get two-character labels";
  EXPECT_NE(v.documents[122].text.find("<A>"), std::string::npos) << "the last part's few links get one character";
  EXPECT_EQ(reached.size(), 120u);
  EXPECT_NE(v.documents[120].text.find("Continued in part 2 of 3"), std::string::npos);
  EXPECT_NE(v.documents[121].text.find("[Big menu] (part 2 of 3)"), std::string::npos);
  EXPECT_NE(v.documents[121].text.find("Back to part 1"), std::string::npos);
}

// A reader types a label one character at a time, so a set with both A and AB would open A before
// AB could be finished. Up to 34 links get one character each; beyond that all labels have two.
TEST(ImportLinkedText, LabelsNeverStopAtAShorterOne) {
  EXPECT_EQ(link_labels(3), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(link_labels(34).back(), "9");
  const auto many = link_labels(56);
  EXPECT_EQ(many.front(), "AA");
  // The 56th label fits 25 second letters to each first one: 25 for A, 25 for B, then CA to CF.
  EXPECT_EQ(many.back(), "CF");
  for (const auto& l : many) EXPECT_EQ(l.size(), 2u);
}

TEST(ImportIndexOutline, LevelsStepOneAtATimeFromZero) {
  Library lib;
  lib.entry = "Index";
  Volume& v = lib.add_domain("d", "Index").add_volume(1000, "i.ddb_packed");
  v.add_document(Document{.name = "doc", .text = "x\n"});
  FoldCounts counts;
  // The outline corrects levels as lines are added: the first goes from 2 to 0, the next from 3 to
  // 1, and the third keeps its 1. An arrow inside an entry's text is escaped, so that only the
  // last one separates the target.
  IndexOutline index(counts);
  index.add(2, "starts too deep", "doc");   // the first line must be at level 0
  index.add(3, "jumps two levels", "doc");  // one deeper than the line before, at most
  index.add(1, "a -> b [c]", "doc");
  index.add(0, std::string(300, 'w'), "doc");
  index.add(0, "heading without target");
  v.add_document(index.document("Index", {"[Index]"}, {"intro text", "  more"}));
  // build_library refuses an outline that does not start at level 0 and a line too long for the
  // Search Buffer, so building proves both the levels and the cut of the 300 letters.
  EXPECT_NO_THROW(build_library(lib));
  const std::string& text = v.documents.back().text;
  EXPECT_NE(text.find("\n- starts too deep -> doc\n  - jumps two levels -> doc\n  - a -\\> b \\[c\\] -> doc\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" intro text\n more\n"), std::string::npos) << text;
  EXPECT_EQ(index.cut(), 1u);
  // The heading without a target counts as an entry too.
  EXPECT_EQ(index.entries(), 5u);
}

}  // namespace
}  // namespace hdx

namespace hdx {
namespace {

// Text that is mostly noise cannot be packed; the import still succeeds with
// that volume written plain.
TEST(ImportedLibraryWrite, AVolumeTooNoisyToPackIsWrittenPlain) {
  ImportedLibrary lib("d");
  Volume& v = lib.add_volume("noise");
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 30000; ++i) {
    x = x * 1103515245u + 12345u;
    // The fixed seed gives the same noise on every run. The characters run from ! to z, 90 in all,
    // so no control character is among them.
    noise.push_back(char('!' + (x >> 16) % 90));
    if (i % 70 == 69) noise.push_back('\n');
  }
  FoldCounts counts;
  std::string text;
  // Each line is escaped on its own, as an importer would do it. The 30000 characters make 428
  // lines of 70 and a last one of 40 with no line feed; there find returns npos, substr stops at
  // the end of the string and the loop ends.
  for (std::size_t at = 0; at < noise.size();) {
    const auto nl = noise.find('\n', at);
    text += display_text(noise.substr(at, nl - at), counts) + "\n";
    at = nl == std::string::npos ? noise.size() : nl + 1;
  }
  v.add_document(Document{.name = "Noise", .text = text});
  lib.set_entry("Noise");
  const auto folder = std::filesystem::temp_directory_path() / ("lumo-noise-" + std::to_string(::getpid()));
  const auto written = lib.write(ImportOutput{.folder = folder.string(), .install = false, .name = "noise"});
  // The volume keeps its base name and loses only the packed extension; the change is reported as
  // one warning.
  EXPECT_TRUE(std::filesystem::exists(written / "noise.ddb"));
  EXPECT_FALSE(std::filesystem::exists(written / "noise.ddb_packed"));
  EXPECT_EQ(lib.warnings(), 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace hdx
