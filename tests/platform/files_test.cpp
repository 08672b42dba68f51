#include "platform/key_codes.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using testing::TempDir;

TEST(DosShortName, EightAndThreeInCapitals) {
  struct Case {
    const char* name;
    const char* short_name;
  };
  for (const Case& c : {Case{"man1.ddb_packed", "MAN1.DDB"}, Case{"norvale.usr", "NORVALE.USR"},
                        Case{"averylongname.text", "AVERYLON.TEX"}, Case{"README", "README"},
                        Case{"dir/sub/lumo.cfg", "LUMO.CFG"}, Case{"a.b.c", "A.B"}}) {
    EXPECT_EQ(dos_short_name(c.name), c.short_name) << c.name;
  }
}

TEST(FileSystem, FindsNamesAsOnADosDisk) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.write("exact.cfg", "a");
  dir.write("MixedCase.Txt", "b");
  dir.write("MAN1.DDB", "c");
  dir.write("lib/inner.ddb", "d");

  FileSystem files;
  EXPECT_EQ(files.resolve(folder + "/exact.cfg"), folder + "/exact.cfg");
  EXPECT_EQ(files.resolve(folder + "/mixedcase.txt"), folder + "/MixedCase.Txt");
  EXPECT_EQ(files.resolve(folder + "/man1.ddb_packed"), folder + "/MAN1.DDB");
  EXPECT_EQ(files.resolve(folder + "/Man1.Ddb"), folder + "/MAN1.DDB");
  EXPECT_EQ(files.resolve(folder + "/missing.txt"), std::nullopt);
  EXPECT_EQ(files.resolve(""), std::nullopt);
  EXPECT_EQ(files.resolve(folder + "/lib"), std::nullopt) << "a folder is not a file";

  // Relative names are also looked for beside the configuration file.
  EXPECT_EQ(files.resolve("inner.ddb"), std::nullopt);
  files.set_library_dir(folder + "/lib");
  EXPECT_EQ(files.resolve("inner.ddb"), folder + "/lib/inner.ddb");
  EXPECT_EQ(files.resolve("INNER.DDB"), folder + "/lib/inner.ddb");

  InputFile f = files.open_read(folder + "/man1.ddb_packed");
  ASSERT_TRUE(f);
  std::uint8_t byte = 0;
  EXPECT_EQ(f.read(std::span<std::uint8_t>(&byte, 1)), 1u);
  EXPECT_EQ(byte, 'c');
  EXPECT_EQ(f.size(), 1);
}

TEST(FileSystem, SeveralSpellingsTakeTheFirstInByteOrder) {
  TempDir dir;
  dir.write("notes.TXT", "1");
  dir.write("Notes.txt", "2");
  FileSystem files;
  const std::string folder = dir.path().string();
  EXPECT_EQ(files.resolve(folder + "/NOTES.txt"), folder + "/Notes.txt");
}

TEST(HeadlessPc, TypeAheadIsOnlyWhatABurstHolds) {
  HeadlessPc pc;
  pc.push_keys({'a'});
  pc.push_burst({'b', 'c', key::F1});
  EXPECT_FALSE(pc.key_waiting());
  EXPECT_EQ(pc.read_key(), 'a');
  EXPECT_FALSE(pc.key_waiting()) << "a key waited for arrives alone";
  EXPECT_EQ(pc.read_key(), 'b');
  EXPECT_TRUE(pc.key_waiting());
  EXPECT_EQ(pc.read_waiting_byte(), 'c');
  EXPECT_EQ(pc.read_waiting_byte(), 0) << "an extended key reads as 0";
  EXPECT_FALSE(pc.key_waiting());
  EXPECT_THROW(pc.read_key(), KeysExhausted);
}

TEST(Pc, ConsoleIsATeletypeThatScrollsAtTheBottom) {
  HeadlessPc pc;
  pc.set_cursor(24, 78);
  pc.console_write("xy\nz\a");
  EXPECT_EQ(pc.row_trimmed(22), std::string(78, ' ') + "xy");
  EXPECT_EQ(pc.row_trimmed(23), "");
  EXPECT_EQ(pc.row_trimmed(24), "z");
  EXPECT_EQ(pc.bells(), 1);
}

}  // namespace
}  // namespace lumo
