// The configuration file: a table of files with the configuration each gives
// (written out as one line) or the error code it ends in.

#include <gtest/gtest.h>

#include <string>

#include "tests/library/volume_fixture.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::TestReader;

// The whole configuration as one line: entry, library keys, the domains in
// list order with their keys and volumes, then the volume list with each
// volume's domain.
std::string describe(const LibraryConfig& c) {
  std::string out = "entry=" + c.entry + " keys=";
  for (const KeyDef& k : c.keys) out += std::to_string(k.key) + ":" + k.doc + ",";
  for (const Domain& d : c.domains) {
    out += " | " + d.name + " entry=" + d.entry + " keys=";
    for (const KeyDef& k : d.keys) out += std::to_string(k.key) + ":" + k.doc + ",";
    out += " vols=";
    // The volumes print in the order lastvol holds them, newest first: volumes 1 and 2 of the
    // example come out as vols=2,1, and a change of that order fails the table.
    for (const Volume* v : d.lastvol) out += std::to_string(v->number) + ",";
  }
  out += " | volumes=";
  for (const Volume& v : c.volumes)
    out += std::to_string(v.number) + ":" + v.name + "@" + (v.thisdomain ? v.thisdomain->name : "-") + ",";
  return out;
}

// One row of the table. The text is the whole file, byte for byte, so a row can hold CR LF ends, a
// missing last line or a NUL.
struct ConfigCase {
  const char* what;
  std::string text;
  std::string expected;  // describe() of the result, or the error code
};

const std::string kExample =
    "Config\nentry Main\nkeydefs\n315 **Help\nendkeydefs\ndomain manuals\nentry Contents\nvolumes\n"
    "1 man1.ddb_packed\n2 man2.ddb_packed\nendvolumes\nenddomain\nendconfig\n";

// The tail of every expected line whose file defines no domain: a domain "user" without entry or
// keys, holding volume 0, whose name is empty (hence "0:@user"). It begins with the separator
// because describe() puts the domains straight after the library keys.
const std::string kUserOnly = " | user entry= keys= vols=0, | volumes=0:@user,";

std::string long_line(char c, std::size_t n) { return std::string(n, c); }

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. It shows the
// short label instead of a dump of the struct's bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.what; }

class ConfigTable : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTable, Reads) {
  const ConfigCase& c = GetParam();
  TempDir dir(true);
  // The file is lib.cfg but read_config gets the base name "lib", so each row also goes through
  // the step that adds ".cfg".
  dir.write("lib.cfg", c.text);
  TestReader t;
  const std::string code = testing::fatal_code_of(t, [&] { t.reader.library.read_config("lib"); });
  // One field serves both kinds of row. They cannot be confused, since a line from describe()
  // starts with "entry=" and an error code with "vu".
  if (c.expected.rfind("vu", 0) == 0) {
    EXPECT_EQ(code, c.expected);
  } else {
    // Fatal on purpose: after an error code the configuration may be half read, and comparing it
    // would only bury the code in a long difference.
    ASSERT_EQ(code, "");
    EXPECT_EQ(describe(t.reader.library.config()), c.expected);
  }
}

// Keys, domains and volumes are expected in reverse file order, and repeated keys are both kept:
// "315 Help" then "315 Other" gives 315:Other,315:Help. A line without a number counts as 0, so an
// "endconfig" inside keydefs becomes the key 0:endconfig. Numbers keep 16 bits: 65851 - 65536 =
// 315. The error rows fall in two groups: vu101 when the file ends before its open block is
// closed, vu147 when a line is not what its place calls for or an entry name is too long. The row
// with a NUL needs the s suffix, or its text would stop there.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigTable,
    ::testing::Values(
        ConfigCase{"example", kExample,
                   "entry=Main keys=315:**Help, | manuals entry=Contents keys= vols=2,1, | user entry= keys= vols=0, | "
                   "volumes=2:man2.ddb_packed@manuals,1:man1.ddb_packed@manuals,0:@user,"},
        ConfigCase{"minimal", "Config\nentry Start\nendconfig\n", "entry=Start keys=" + kUserOnly},
        ConfigCase{"CR LF, blank lines, leading and trailing blanks",
                   "\r\n   \r\nCONFIG   \r\n\r\n   entry   Start   \r\n  \r\n endconfig\r\n",
                   "entry=Start keys=" + kUserOnly},
        ConfigCase{"keyword prefix and comments", "Configuration file\nentrymain\nENDCONFIG of the file\n",
                   "entry=main keys=" + kUserOnly},
        ConfigCase{"quoted entry", "Config\nentry \"Table of contents\" more\nendconfig\n",
                   "entry=Table of contents keys=" + kUserOnly},
        ConfigCase{"unquoted entry stops at a blank", "Config\nentry Table of contents\nendconfig\n",
                   "entry=Table keys=" + kUserOnly},
        ConfigCase{"quote never closed", "Config\nentry \"Table of\nendconfig\n", "entry=Table of keys=" + kUserOnly},
        ConfigCase{"key lines without number or word, repeated key",
                   "Config\nentry E\nkeydefs\n315 Help\nHelp\n315 Other\n7\nendkeydefs\nendconfig\n",
                   "entry=E keys=7:,315:Other,0:Help,315:Help," + kUserOnly},
        ConfigCase{"numbers wrap at 16 bits",
                   "Config\nentry E\nkeydefs\n65851 A\n99999999999999999999 B\nendkeydefs\n"
                   "endconfig\n",
                   // 99999999999999999999 mod 65536 = 65535
                   "entry=E keys=65535:B,315:A," + kUserOnly},
        ConfigCase{"a tab line is not blank", "Config\nentry E\nkeydefs\n\t\nendkeydefs\nendconfig\n",
                   "entry=E keys=0:\t," + kUserOnly},
        ConfigCase{"only its own end keyword ends a block",
                   "Config\nentry E\nkeydefs\nendconfig\nendkeydefs\ndomain d\nentry x\nvolumes\nenddomain\n"
                   "endvolumes\nenddomain\nendconfig\n",
                   "entry=E keys=0:endconfig, | d entry=x keys= vols=0, | user entry= keys= vols=0, | "
                   "volumes=0:enddomain@d,0:@user,"},
        ConfigCase{"domain keys, several volume blocks, two domains",
                   "Config\nentry E\ndomain a\nentry ea\nkeydefs\n59 **A\nendkeydefs\nvolumes\n1 a1\nendvolumes\n"
                   "volumes\n2 a2\nendvolumes\nenddomain\ndomain b\nentry eb\nenddomain\nendconfig\n",
                   "entry=E keys= | b entry=eb keys= vols= | a entry=ea keys=59:**A, vols=2,1, | user entry= keys= "
                   "vols=0, | volumes=2:a2@a,1:a1@a,0:@user,"},
        ConfigCase{"binary bytes in lines", "Config\nentry E\x01\xff\nkeydefs\n1 a\0b\nendkeydefs\nendconfig\n"s,
                   "entry=E\x01\xff keys=1:a," + kUserOnly},
        ConfigCase{"empty file", "", "vu101"}, ConfigCase{"blank lines only", "\n  \r\n\n", "vu101"},
        ConfigCase{"missing endconfig", "Config\nentry E\n", "vu101"},
        ConfigCase{"missing endkeydefs", "Config\nentry E\nkeydefs\n1 a\nendconfig\n", "vu101"},
        ConfigCase{"missing endvolumes", "Config\nentry E\ndomain d\nentry x\nvolumes\n1 v\nenddomain\nendconfig\n",
                   "vu101"},
        ConfigCase{"missing enddomain", "Config\nentry E\ndomain d\nentry x\n", "vu101"},
        ConfigCase{"Konfig", "Konfig\nentry E\nendconfig\n", "vu147"},
        ConfigCase{"no entry line", "Config\nendconfig\n", "vu147"},
        ConfigCase{"domain without entry", "Config\nentry E\ndomain d\nvolumes\nendvolumes\nenddomain\nendconfig\n",
                   "vu147"},
        ConfigCase{"neither domain nor endconfig", "Config\nentry E\nvolumes\nendvolumes\nendconfig\n", "vu147"},
        ConfigCase{"neither volumes nor enddomain", "Config\nentry E\ndomain d\nentry x\n1 v\nenddomain\nendconfig\n",
                   "vu147"},
        ConfigCase{"entry name of 61 characters fits", "Config\nentry " + long_line('n', 61) + "\nendconfig\n",
                   "entry=" + long_line('n', 61) + " keys=" + kUserOnly},
        ConfigCase{"entry name of 62 characters is refused", "Config\nentry " + long_line('n', 62) + "\nendconfig\n",
                   "vu147"}),
    [](const auto& param) { return testing::test_name(param.param.what); });

// 127 digits, then "2 " and 71 letters, make a line of 200 characters, which is read as 127 + 73.
// A reader that dropped the rest of the line would give one key, and one that kept the line whole
// would give one key with a different number.
TEST(ConfigFile, LongLineIsReadInPiecesOf127) {
  TempDir dir(true);
  // The first piece is 127 characters of "1", a number that wraps; the
  // second piece, 73 characters, is a key definition line of its own.
  dir.write("lib.cfg", "Config\nentry E\nkeydefs\n" + long_line('1', 127) + "2 " + long_line('w', 71) +
                           "\nendkeydefs\nendconfig\n");
  TestReader t;
  ASSERT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config("lib"); }), "");
  const auto& keys = t.reader.library.config().keys;
  ASSERT_EQ(keys.size(), 2u);
  std::uint16_t wrapped = 0;
  // Cutting to 16 bits after every digit gives the same value as cutting the whole number once,
  // because remainders carry through multiplication and addition. No wider type is needed for the
  // 127 digits.
  for (int i = 0; i < 127; ++i) wrapped = static_cast<std::uint16_t>(wrapped * 10 + 1);
  // The newest key stands first, so the first piece of the line is keys[1] and the second is
  // keys[0]. The first piece is all digits and leaves no word for the document name.
  EXPECT_EQ(keys[1].key, wrapped);
  EXPECT_EQ(keys[1].doc, "");
  EXPECT_EQ(keys[0].key, 2);
  EXPECT_EQ(keys[0].doc, long_line('w', 71));
}

// Each block makes its own folder and reader, so neither a file nor a loaded configuration carries
// over from one name form to the next.
TEST(ConfigFile, NameForms) {
  {
    // The base name itself when base + ".cfg" does not exist.
    TempDir dir(true);
    dir.write("mylib", "Config\nentry E\nendconfig\n");
    TestReader t;
    EXPECT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config("mylib"); }), "");
    EXPECT_EQ(t.reader.library.config().entry, "E");
  }
  {
    TempDir dir(true);
    TestReader t;
    // Neither "absent.cfg" nor "absent" exists, so both forms of the name have failed before this
    // code is given.
    EXPECT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config("absent"); }), "vu92");
    EXPECT_NE(t.pc.exit_report().find("Missing configuration file."), std::string::npos);
  }
  {
    // A base name of 60 characters does not fit the name buffer with ".cfg".
    TempDir dir(true);
    const std::string base(60, 'b');
    dir.write(base + ".cfg", "Config\nentry E\nendconfig\n");
    TestReader t;
    // The file does exist under the full name, so the refusal comes from the length: a file merely
    // not found would give vu92, as above.
    EXPECT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config(base); }), "vu147");
  }
  {
    TempDir dir(true);
    // 59 + 4 = 63 characters is the longest name that still fits; the block above, with 60 + 4 =
    // 64, is one too many. The two blocks pin the limit from both sides and must move together.
    const std::string base(59, 'b');
    dir.write(base + ".cfg", "Config\nentry E\nendconfig\n");
    TestReader t;
    EXPECT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config(base); }), "");
  }
}

TEST(ConfigFile, FolderOfTheFileBecomesTheLibraryFolder) {
  TempDir dir;
  dir.write("sub/lib.cfg", "Config\nentry E\nendconfig\n");
  TestReader t;
  // The base carries its folder, so the library folder has to be taken from the name that was
  // passed.
  const std::string base = (dir.path() / "sub" / "lib").string();
  ASSERT_EQ(testing::fatal_code_of(t, [&] { t.reader.library.read_config(base); }), "");
  EXPECT_EQ(std::filesystem::path(t.pc.files().library_dir()), dir.path() / "sub");
  // A relative volume name is found beside the configuration file.
  dir.write("sub/v.vol", testing::build_volume({{"Doc", "text"}}).bytes);
  // The volume is written after the configuration was read and is not listed in it, so this lookup
  // must find the file by itself. A result of 0 would mean that the document was not found.
  EXPECT_NE(t.reader.library.lookup_name("v.vol", "Doc"), 0u);
}

}  // namespace
}  // namespace lumo
