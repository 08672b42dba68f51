// The print parameter file: keywords, values, warnings and fatal errors.
#include "reader/print/print_params.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;
using testing::TestReader;

// The reader finds print.cfg by its bare name, so dir must be the current folder before anything
// is read. As the first member it also outlives the reader.
class PrintParamsTest : public ::testing::Test {
 protected:
  // Writes print.cfg with the lines and reads it into a fresh reader's settings.
  const PrintParams& read_cfg(const std::string& text) {
    // The returned reference points into the settings of t, so it shows later changes too and is
    // valid only as long as the fixture.
    dir.write("print.cfg", text);
    t.reader.printing.read_print_params();
    return t.reader.printing.params();
  }
  std::string fatal_of(const std::string& text) {
    dir.write("print.cfg", text);
    return testing::fatal_code_of(t, [&] { t.reader.printing.read_print_params(); });
  }
  // codes(3) gives " 1 2 3". The leading blank separates the list from the keyword, and counting
  // from 1 keeps out 0, which is not a valid code.
  std::string codes(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += " " + std::to_string(i);
    return s;
  }

  TempDir dir{true};
  TestReader t;
};

TEST(MatchKeyword, BlanksAreInsignificantAndTheKeywordIsAPrefix) {
  // The result is the offset in the line where the value starts, with the blank after the keyword
  // skipped: "top margin" is 10 characters, so the 3 is at 11. Without the inner blank it is at
  // 10.
  EXPECT_EQ(match_keyword("top margin 3", "top margin"), 11u);
  EXPECT_EQ(match_keyword("topmargin 3", "top margin"), 10u);
  EXPECT_EQ(match_keyword("t o p m a r g i n 3", "top margin"), 18u);
  EXPECT_EQ(match_keyword("TOP Margin", "top margin"), 10u);  // value at the line's end
  // A keyword needs no blank after it, so "tmx" matches and the value starts at the x.
  EXPECT_EQ(match_keyword("tmx", "tm"), 2u);
  EXPECT_FALSE(match_keyword("t", "tm"));
  EXPECT_FALSE(match_keyword("top mergin 3", "top margin"));
  EXPECT_FALSE(match_keyword("colour red", "cpl"));
}

TEST_F(PrintParamsTest, DefaultsStayWithoutAFile) {
  t.reader.printing.read_print_params();
  const PrintParams& p = t.reader.printing.params();
  // A missing file counts as loaded as well, so the defaults are final for this reader.
  EXPECT_TRUE(t.reader.printing.params_loaded());
  EXPECT_EQ(p.top_margin, 2);
  EXPECT_EQ(p.bottom_margin, 10);
  EXPECT_EQ(p.left_margin, 5);
  EXPECT_EQ(p.lines_per_page, 66);
  EXPECT_EQ(p.columns_per_line, 78);
  EXPECT_EQ(p.device_name(), "prn");
  EXPECT_FALSE(p.page_pause || p.ready_test || p.use_line_count || p.raw_print);
  EXPECT_TRUE(p.job_start.empty() && p.job_end.empty() && p.start_bold.empty());
  EXPECT_EQ(p.stop_bold.view(), "  ");
  EXPECT_EQ(p.new_line.view(), "\r\n");
  EXPECT_TRUE(p.at_sol.empty() && p.at_eol.empty());
  // An entry that is not set differs from one set to an empty string, which would remove the
  // character from the print.
  for (const auto& entry : p.char_codes) EXPECT_FALSE(entry);
  EXPECT_THAT(t.pc.row_trimmed(24), Not(HasSubstr("Invalid line")));
}

TEST_F(PrintParamsTest, SettingsChangeOnlyTheirFields) {
  const PrintParams& p = read_cfg("tm 0\r\nLPP 72\r\ndev lpt2\r\n");
  EXPECT_EQ(p.top_margin, 0);
  EXPECT_EQ(p.lines_per_page, 72);
  EXPECT_EQ(p.device_name(), "lpt2");
  EXPECT_EQ(p.bottom_margin, 10);
  EXPECT_EQ(p.left_margin, 5);
  EXPECT_EQ(p.columns_per_line, 78);
  EXPECT_EQ(p.new_line.view(), "\r\n");
}

struct LineCase {
  std::string line;
  // The predicate gets the settings after the line was read, and so can test any field, including
  // the optional character entries.
  std::function<bool(const PrintParams&)> holds;
};

TEST_F(PrintParamsTest, EachLineSetsItsValue) {
  // Code lists accept decimal, 0x for hex, a leading 0 for octal and 0b for binary, so 015, 0x0D
  // and 0b1101 are all 13. Margins stop at the first character that is not a digit: "12z" is 12
  // and "tmx" is 0. 70000 is kept as 70000 - 65536 = 4464, and a device name is cut to 11
  // characters. In an x line the first number is the character, so 18 numbers leave 17 bytes.
  const std::vector<LineCase> cases = {
      {"Page Width 80", [](const PrintParams& p) { return p.columns_per_line == 80; }},
      {"pw 80", [](const PrintParams& p) { return p.columns_per_line == 80; }},
      {"columns per line 60", [](const PrintParams& p) { return p.columns_per_line == 60; }},
      {"t o p m a r g i n 3", [](const PrintParams& p) { return p.top_margin == 3; }},
      {"tm 3 # three lines", [](const PrintParams& p) { return p.top_margin == 3; }},
      {"tm\t-4", [](const PrintParams& p) { return p.top_margin == -4; }},
      {"tmx", [](const PrintParams& p) { return p.top_margin == 0; }},
      {"bm 12z", [](const PrintParams& p) { return p.bottom_margin == 12; }},
      {"lm 70000", [](const PrintParams& p) { return p.left_margin == 4464; }},  // wraps at 16 bits
      {"pl 50", [](const PrintParams& p) { return p.lines_per_page == 50; }},
      {"new line 13 10 10", [](const PrintParams& p) { return p.new_line.view() == "\r\n\n"; }},
      {"nl 0x0D 0X0a", [](const PrintParams& p) { return p.new_line.view() == "\r\n"; }},
      {"nl 015 012", [](const PrintParams& p) { return p.new_line.view() == "\r\n"; }},
      {"nl 0b1101 0B1010", [](const PrintParams& p) { return p.new_line.view() == "\r\n"; }},
      {"nl\t13\t10", [](const PrintParams& p) { return p.new_line.view() == "\r\n"; }},
      {"bp 27 64", [](const PrintParams& p) { return p.job_start.view() == "\x1b@"; }},
      {"ep 12", [](const PrintParams& p) { return p.job_end.view() == "\f"; }},
      {"start bold 27 69", [](const PrintParams& p) { return p.start_bold.view() == "\x1b\x45"; }},
      {"eh 27 70", [](const PrintParams& p) { return p.stop_bold.view() == "\x1b\x46"; }},
      {"at sol 9", [](const PrintParams& p) { return p.at_sol.view() == "\t"; }},
      {"el 33 33", [](const PrintParams& p) { return p.at_eol.view() == "!!"; }},
      {"pp 0", [](const PrintParams& p) { return p.page_pause; }},
      {"tpr", [](const PrintParams& p) { return p.ready_test; }},
      {"test printer ready\nnrt", [](const PrintParams& p) { return !p.ready_test; }},
      {"ulc", [](const PrintParams& p) { return p.use_line_count; }},
      {"raw print", [](const PrintParams& p) { return p.raw_print; }},
      {"dev PRN.TXT", [](const PrintParams& p) { return p.device_name() == "PRN.TXT"; }},
      {"dev lpt1: draft", [](const PrintParams& p) { return p.device_name() == "lpt1:"; }},
      {"print device rdgout.txt", [](const PrintParams& p) { return p.device_name() == "rdgout.txt"; }},
      {"dev com2verylongname", [](const PrintParams& p) { return p.device_name() == "com2verylon"; }},
      {"x 156 76", [](const PrintParams& p) { return p.char_codes[156] == "L"; }},
      {"x 65", [](const PrintParams& p) { return p.char_codes[65] == ""; }},
      {"x 156 27 82 51 156", [](const PrintParams& p) { return p.char_codes[156] == "\x1bR3\x9c"; }},
      {"x 156 76\nx 156 77", [](const PrintParams& p) { return p.char_codes[156] == "M"; }},
      {"x" + codes(18), [](const PrintParams& p) { return p.char_codes[1] && p.char_codes[1]->size() == 17; }},
      {"bp" + codes(38), [](const PrintParams& p) { return p.job_start.view().size() == 38; }},
      {"start bold" + codes(10), [](const PrintParams& p) { return p.start_bold.view().size() == 10; }},
      {"tm 1\ntm 4", [](const PrintParams& p) { return p.top_margin == 4; }},
  };
  for (const auto& c : cases) {
    // Settings stay in a reader once they are read, so a shared one would let an earlier case make
    // a later one pass.
    TempDir case_dir(true);
    TestReader fresh;
    case_dir.write("print.cfg", c.line + "\n");
    fresh.reader.printing.read_print_params();
    EXPECT_TRUE(c.holds(fresh.reader.printing.params())) << c.line;
    // The warning does not change any setting, so a line could hold by its default and still be
    // rejected; this check catches that.
    EXPECT_THAT(fresh.pc.row_trimmed(24), Not(HasSubstr("Invalid line"))) << c.line;
  }
}

TEST_F(PrintParamsTest, BadCodeListsEndTheProgram) {
  // pr326 stands for a value that is not a code from 1 to 255, pr318 for a list that is too long.
  // The long lists are one above the limits that EachLineSetsItsValue accepts: 38 for bp, 10 for
  // start bold and 17 after the character of an x entry.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bp 27 0", "pr326"},
      {"nl 256", "pr326"},
      {"nl -1", "pr326"},
      {"nl 13 x", "pr326"},
      {"nl 13,10", "pr326"},
      {"bp 0x", "pr326"},
      {"nl 99999999999999", "pr326"},
      {"bp" + codes(39), "pr318"},
      {"start bold" + codes(11), "pr318"},
      {"x" + codes(19), "pr318"},
      {"xyz", "pr326"},  // any line beginning with x is a character entry
  };
  for (const auto& [line, code] : cases) {
    TempDir case_dir(true);
    TestReader fresh;
    case_dir.write("print.cfg", line + "\n");
    // The error is fatal, so the read has to run inside fatal_code_of, which hands back the code
    // for comparison.
    EXPECT_EQ(testing::fatal_code_of(fresh, [&] { fresh.reader.printing.read_print_params(); }), code) << line;
    EXPECT_NE(fresh.pc.screen_text().find("Invalid line in print.prm file:"), std::string::npos) << line;
  }
}

TEST_F(PrintParamsTest, UnrecognisedLineWarnsForThreeSecondsAndChangesNothing) {
  const std::uint32_t before = t.pc.hundredths_since_midnight();
  // The keyword is known but the device name is not accepted, so the whole line counts as
  // unrecognised and the device stays prn.
  const PrintParams& p = read_cfg("print device xyz\n");
  EXPECT_THAT(t.pc.row_trimmed(24), HasSubstr("Invalid line in print.prm file: print device xyz"));
  // The clock is that of the test PC and counts hundredths of a second, so 300 is the three
  // seconds of the warning.
  EXPECT_GE(t.pc.hundredths_since_midnight() - before, 300u);
  EXPECT_EQ(p.device_name(), "prn");
}

TEST_F(PrintParamsTest, WarningShowsTheFirst25CharactersAndEachLineWaits) {
  const std::uint32_t before = t.pc.hundredths_since_midnight();
  read_cfg("dev xyz\ncolour red and a rather long tail after it\n");
  // "colour red and a rather l" is exactly 25 characters. The warning for the second line has
  // replaced that for "dev xyz", so only this one can be checked on the screen.
  EXPECT_THAT(t.pc.row_trimmed(24), HasSubstr("Invalid line in print.prm file: colour red and a rather l"));
  EXPECT_THAT(t.pc.row_trimmed(24), Not(HasSubstr("rather lo")));
  // Two bad lines wait one after the other, 2 * 300 = 600 hundredths.
  EXPECT_GE(t.pc.hundredths_since_midnight() - before, 600u);
}

TEST_F(PrintParamsTest, CommentsAndBlankLinesAreSkippedSilently) {
  const std::uint32_t before = t.pc.hundredths_since_midnight();
  const PrintParams& p = read_cfg("# printer settings\n\n   \n\t\n  # indented comment\ntm 3 # three lines\n");
  EXPECT_EQ(p.top_margin, 3);
  EXPECT_THAT(t.pc.row_trimmed(24), Not(HasSubstr("Invalid line")));
  // Less than 300 hundredths means that no line caused a warning, even one that has already gone
  // from the screen.
  EXPECT_LT(t.pc.hundredths_since_midnight() - before, 300u);
}

TEST_F(PrintParamsTest, CfgHidesPrm) {
  // The two files are not merged. bm 1 would show up as a changed bottom margin if print.prm were
  // read too, and "nonsense" would bring up the warning.
  dir.write("print.prm", "tm 7\nbm 1\nnonsense\n");
  const PrintParams& p = read_cfg("tm 1\n");
  EXPECT_EQ(p.top_margin, 1);
  EXPECT_EQ(p.bottom_margin, 10);
  EXPECT_THAT(t.pc.row_trimmed(24), Not(HasSubstr("Invalid line")));
}

TEST_F(PrintParamsTest, PrmIsReadWhenCfgIsMissing) {
  dir.write("print.prm", "tm 7\n");
  t.reader.printing.read_print_params();
  EXPECT_EQ(t.reader.printing.params().top_margin, 7);
}

TEST_F(PrintParamsTest, LongLinesAreReadInPiecesOf127) {
  // The second piece "tm 9" is a line of its own.
  const PrintParams& p = read_cfg("bm 4" + std::string(123, ' ') + "tm 9\n");
  EXPECT_EQ(p.bottom_margin, 4);
  EXPECT_EQ(p.top_margin, 9);
}

TEST(PrintParamsJunk, AnyBytesEndInSettingsOrAParameterError) {
  // Deterministic junk lines, many of them beginning with a keyword: each
  // file ends either read or in one of the parameter file's own errors.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  const std::vector<std::string> starts = {"", "x", "bp", "dev ", "nl ", "tm", "#", "start bold"};
  for (int file = 0; file < 40; ++file) {
    std::string text;
    for (int line = 0; line < 6; ++line) {
      text += starts[next() % starts.size()];
      // Lengths go up to 199, beyond the 127 characters of one piece, so junk is also split in the
      // middle of a line.
      const std::size_t n = next() % 200;
      // The upper bits are used because the low bits of such a generator repeat after a short
      // period. The byte can be any value, including NUL and a line end, so a file may hold more
      // than six lines.
      for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(next() >> 16);
      text += '\n';
    }
    TempDir dir(true);
    TestReader t;
    // Each unrecognised line waits three seconds on this clock, and a junk file can have several,
    // so the step is set before the file is read.
    t.pc.set_clock_step(100);
    dir.write("print.cfg", text);
    const std::string code = testing::fatal_code_of(t, [&] { t.reader.printing.read_print_params(); });
    // An empty code means that the file was read to its end. The other two are the parameter
    // file's own errors, so any other code would come from somewhere else.
    EXPECT_TRUE(code.empty() || code == "pr318" || code == "pr326") << code;
    // This holds after a fatal error as well: a read that stops halfway must not leave a device
    // name that is too long.
    EXPECT_LE(t.reader.printing.params().device_name().size(), 11u);
  }
}

}  // namespace
}  // namespace lumo
