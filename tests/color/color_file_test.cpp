/*
 * Checks how the color settings are read from and written to their file of nine 16-bit words.
 * load_colors fixes the name that a later save_colors uses, so each test loads first, even when no
 * file exists. A missing file gives defaults, a short one is fatal, and a save either replaces the
 * old file completely or leaves it alone. Several tests count the folder's entries afterwards to
 * show that no temporary file remains.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_reader.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

// The length is given because the zero bytes would otherwise end the string after its first byte.
const std::string kDefaultBytes("\x07\x00\x70\x00\x07\x00\x00\x00\x07\x00\x07\x00\x07\x00\x70\x00\x07\x00", 18);

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts files and folders directly inside dir, without going into subfolders.
std::size_t entries_in(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ColorFile, WithoutAFileTheReaderStartsGreyOnBlack) {
  TempDir dir(true);
  TestReader t;
  t.reader.colors.load_colors("colors.hdx");
  // The border reaches the screen here, not in load_colors; the calls after it paint the window
  // and the bottom line that are checked below.
  t.reader.video.screen_init();
  t.reader.video.clear_screen();
  t.reader.screen.win_clear();
  t.reader.screen.show_message("");
  const ColorSet& c = t.reader.colors.colors();
  EXPECT_EQ(c.main, 0x07);
  EXPECT_EQ(c.highlight, 0x70);
  EXPECT_EQ(c.cursor_select, 0x70);
  EXPECT_EQ(c.border, 0x00);
  EXPECT_EQ(t.pc.border(), 0x00);
  EXPECT_EQ(t.pc.attr_at(10, 10), 0x07);
  EXPECT_EQ(t.pc.attr_at(24, 60), 0x07);
}

TEST(ColorFile, LoadsTheNineWordsLittleEndian) {
  TempDir dir(true);
  // The low byte comes first: 01 02 reads as 0x0201 and 09 01 as 0x0109, so high bytes survive
  // loading. The two FF bytes after the eighteenth are ignored.
  dir.write("colors.hdx", std::string("\x1E\x00\x4F\x00\x01\x02\x05\x00\x03\x00\x04\x00\x2A\x00\x5B\x00\x09\x01"
                                      "\xFF\xFF",
                                      20));
  TestReader t;
  t.reader.colors.load_colors("colors.hdx");
  const ColorSet& c = t.reader.colors.colors();
  EXPECT_EQ(c.main, 0x1E);
  EXPECT_EQ(c.highlight, 0x4F);
  EXPECT_EQ(c.help, 0x0201);
  EXPECT_EQ(c.border, 0x05);
  EXPECT_EQ(c.help_border, 0x03);
  EXPECT_EQ(c.top_line, 0x04);
  EXPECT_EQ(c.bottom_line, 0x2A);
  EXPECT_EQ(c.cursor_select, 0x5B);
  EXPECT_EQ(c.reserved, 0x0109);
  t.reader.video.screen_init();
  EXPECT_EQ(t.pc.border(), 0x05);
}

TEST(ColorFile, ShortFileEndsTheReaderWithCo205) {
  // An empty file is not treated as a missing one: anything present but under 18 bytes is fatal.
  for (std::size_t size : {0u, 1u, 17u}) {
    TempDir dir(true);
    dir.write("colors.hdx", kDefaultBytes.substr(0, size));
    TestReader t;
    EXPECT_EQ(fatal_code_of(t, [&] { t.reader.colors.load_colors("colors.hdx"); }), "co205") << size;
  }
}

TEST(ColorFile, FileNamedByTheOptionIsUsed) {
  TempDir dir(true);
  const fs::path other = dir.write("sub/mine.col", std::string(18, '\x11'));
  TestReader t;
  t.reader.colors.load_colors(other.string());
  EXPECT_EQ(t.reader.colors.colors().main, 0x1111);
  t.reader.colors.colors().main = 0x07;
  ASSERT_TRUE(t.reader.colors.save_colors());
  // Only the first word changed; the other sixteen bytes go back as they were read.
  EXPECT_EQ(file_bytes(other), std::string("\x07\x00", 2) + std::string(16, '\x11'));
  EXPECT_FALSE(fs::exists(dir.path() / "colors.hdx"));
}

TEST(ColorFile, SaveWritesExactlyEighteenBytesAndTheNextStartReadsThem) {
  TempDir dir(true);
  {
    TestReader t;
    t.reader.colors.load_colors("colors.hdx");
    // The first save creates the file and the second one replaces it, so both paths are covered.
    ASSERT_TRUE(t.reader.colors.save_colors());
    EXPECT_EQ(file_bytes(dir.path() / "colors.hdx"), kDefaultBytes);
    t.reader.colors.colors().bottom_line = 0x1F;
    // No editor item reaches this word, yet it must survive a save and a load.
    t.reader.colors.colors().reserved = 0xABCD;
    ASSERT_TRUE(t.reader.colors.save_colors());
  }
  EXPECT_EQ(entries_in(dir.path()), 1u);  // no temporary file left behind
  TestReader next;
  next.reader.colors.load_colors("colors.hdx");
  EXPECT_EQ(next.reader.colors.colors().bottom_line, 0x1F);
  EXPECT_EQ(next.reader.colors.colors().reserved, 0xABCD);
  EXPECT_EQ(next.reader.colors.colors().main, 0x07);
}

// The lookup ignores case, and the save goes to the name found on disk. A replacement made as a
// new file would get default permissions, so the old ones have to be carried over. The check for a
// lower-case file needs a file system that tells case apart.
TEST(ColorFile, SaveReplacesTheFileFoundInAnotherCaseAndKeepsItsPermissions) {
  TempDir dir(true);
  const fs::path upper = dir.write("COLORS.HDX", std::string(18, '\x22'));
  fs::permissions(upper, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TestReader t;
  t.reader.colors.load_colors("colors.hdx");
  EXPECT_EQ(t.reader.colors.colors().main, 0x2222);
  ASSERT_TRUE(t.reader.colors.save_colors());
  EXPECT_FALSE(fs::exists(dir.path() / "colors.hdx"));
  EXPECT_EQ(file_bytes(upper), std::string(18, '\x22'));
  EXPECT_EQ(fs::status(upper).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ColorFile, SaveThatCannotTakeThePlaceOfTheFileLeavesNothingBehind) {
  TempDir dir(true);
  TestReader t;
  t.reader.colors.load_colors("colors.hdx");
  // The folder is made after loading, so load_colors still finds nothing under that name and only
  // the save meets it.
  fs::create_directory(dir.path() / "colors.hdx");  // no file can replace a folder
  EXPECT_FALSE(t.reader.colors.save_colors());
  EXPECT_EQ(entries_in(dir.path()), 1u);
  EXPECT_TRUE(fs::is_directory(dir.path() / "colors.hdx"));
}

TEST(ColorFile, SaveIntoAMissingFolderReportsNotWritten) {
  TempDir dir(true);
  TestReader t;
  // A missing folder counts as a missing file when loading. The save does not create the folder
  // either.
  t.reader.colors.load_colors("no/such/folder/colors.hdx");
  EXPECT_FALSE(t.reader.colors.save_colors());
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

// A file size limit makes the write come out short, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ ends the process by default. Ignored, it lets the write return short or fail
    // instead, so this must come before the limit is lowered.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit drops; with the hard limit unchanged, the destructor may raise it again
    // without privileges.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undone in reverse order, so the signal is still ignored for as long as the low limit holds.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  // A copy would restore the limit and the handler a second time.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(ColorFile, ShortWriteEndsInCo215AndLeavesTheOldFile) {
  TempDir dir(true);
  dir.write("colors.hdx", std::string(18, '\x44'));
  TestReader t;
  t.reader.colors.load_colors("colors.hdx");
  std::string code;
  {
    // The limit holds for the entire process, so the block covers the save alone. At 10 bytes, the
    // 18-byte write stops partway.
    FileSizeLimit limit(10);
    code = fatal_code_of(t, [&] { t.reader.colors.save_colors(); });
  }
  EXPECT_EQ(code, "co215");
  // All eighteen old bytes are still there, so the short data never went into the file itself.
  EXPECT_EQ(file_bytes(dir.path() / "colors.hdx"), std::string(18, '\x44'));
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace lumo::testing
