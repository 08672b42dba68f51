// The bookmarks state file: what is written reads back, and a file with any
// fault is refused whole.
#include "reader/commands/bookmark_file.h"

#include <gtest/gtest.h>

namespace lumo::testing {
namespace {

// parse compares this with the library line of the file; a different path makes the file foreign.
constexpr std::string_view kLibrary = "/lib/lumo.cfg";

// One bookmark in a volume with all its fields set, and one for a plain file that leaves name and
// line at their defaults.
std::vector<Bookmark> two_bookmarks() {
  Bookmark a;
  a.doc = docid_for(1000, 4242);
  a.name = "Main";
  a.title = "Main menu [with] brackets";
  a.line = 17;
  Bookmark b;
  docid_make_file(b.doc, "about.txt");
  b.title = "About";
  return {a, b};
}

TEST(BookmarkFileText, WhatIsWrittenReadsBack) {
  const std::string text = BookmarkFile::format(kLibrary, two_bookmarks());
  std::vector<Bookmark> read;
  ASSERT_EQ(BookmarkFile::parse(text, kLibrary, read), BookmarkFile::Read::ok);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].doc, docid_for(1000, 4242));
  EXPECT_EQ(read[0].name, "Main");
  EXPECT_EQ(read[0].title, "Main menu [with] brackets");
  EXPECT_EQ(read[0].line, 17u);
  EXPECT_EQ(read[1].doc.kind(), kDocidPlainFile);
  EXPECT_EQ(read[1].doc.file_name(), "about.txt");
}

// A tab separates fields and a line end closes a bookmark, so format writes a blank in place of
// each.
TEST(BookmarkFileText, TabsAndLineEndsInATitleCannotBreakTheFile) {
  auto marks = two_bookmarks();
  marks[0].title = "one\ttwo\nthree";
  std::vector<Bookmark> read;
  ASSERT_EQ(BookmarkFile::parse(BookmarkFile::format(kLibrary, marks), kLibrary, read), BookmarkFile::Read::ok);
  EXPECT_EQ(read[0].title, "one two three");
}

// Foreign is a result of its own, apart from damaged: the text is sound but belongs to another
// library.
TEST(BookmarkFileText, AnotherLibrarysFileIsForeign) {
  std::vector<Bookmark> read;
  EXPECT_EQ(BookmarkFile::parse(BookmarkFile::format("/other/lumo.cfg", two_bookmarks()), kLibrary, read),
            BookmarkFile::Read::foreign);
  EXPECT_TRUE(read.empty());
}

struct Damage {
  const char* name;
  std::string text;
};
// GoogleTest finds this through the namespace of Damage and prints the case name instead of the
// object's contents.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedBookmarkFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBookmarkFile, IsRefusedWhole) {
  std::vector<Bookmark> read;
  EXPECT_EQ(BookmarkFile::parse(GetParam().text, kLibrary, read), BookmarkFile::Read::damaged);
  EXPECT_TRUE(read.empty()) << "not even the sound lines before the fault";
}

const std::string kHead = "lumo bookmarks 1\nlibrary /lib/lumo.cfg\n";
// Seven fields separated by tabs: kind, volume, offset, file name, document name, line, title. The
// file name is empty for kind V. The faulty lines below mostly spoil one field of this pattern.
const std::string kGood = "V\t1\t20\t\tMain\t0\tMain menu\n";

std::string too_many() {
  std::string text = kHead;
  // The <= adds one line more than kMaxBookmarks allows.
  for (std::size_t i = 0; i <= BookmarkFile::kMaxBookmarks; ++i) text += kGood;
  return text;
}

// Several cases put a good line before the fault, to show that it is not kept. The number cases
// sit just past a limit: 65536 no longer fits 16 bits, and 2147483648 is one more than a signed
// 32-bit value holds. CutShort ends inside a field with no line end. In ControlByteInFileName the
// escape stops after 19, since u is no hex digit. The last argument names each test after its
// case, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedBookmarkFile,
    ::testing::Values(Damage{"Empty", ""}, Damage{"OtherMagic", "lumo bookmarks 2\nlibrary /lib/lumo.cfg\n"},
                      Damage{"CutShort", kHead + kGood + "V\t1\t20\t\tMa"},
                      Damage{"UnknownKind", kHead + kGood + "X\t1\t20\t\tMain\t0\tT\n"},
                      Damage{"VolumeTooBig", kHead + "V\t65536\t20\t\tMain\t0\tT\n"},
                      Damage{"OffsetTooBig", kHead + "V\t1\t2147483648\t\tMain\t0\tT\n"},
                      Damage{"NegativeLine", kHead + "V\t1\t20\t\tMain\t-1\tT\n"},
                      Damage{"LineTooFar", kHead + "V\t1\t20\t\tMain\t99999999\tT\n"},
                      Damage{"TooFewFields", kHead + "V\t1\t20\tMain\t0\n"},
                      Damage{"TooManyFields", kHead + "V\t1\t20\t\tMain\t0\tT\textra\n"},
                      Damage{"FileWithoutName", kHead + "F\t0\t0\t\t\t0\tT\n"},
                      Damage{"ControlByteInFileName", kHead + "F\t0\t0\tabo\x19ut.txt\t\t0\tT\n"},
                      Damage{"FileNameTooLong", kHead + "F\t0\t0\t" + std::string(70, 'x') + "\t\t0\tT\n"},
                      Damage{"TitleTooLong", kHead + "V\t1\t20\t\tMain\t0\t" + std::string(300, 't') + "\n"},
                      Damage{"MoreThanAThousand", too_many()}),
    [](const ::testing::TestParamInfo<Damage>& d) { return std::string(d.param.name); });

}  // namespace
}  // namespace lumo::testing
