/*
 * Checks how the reader stops on a fatal error, and the small services around it: limited
 * allocation, message line, timed wait and line reading. Everything runs on a simulated PC whose
 * keys, clock, bell count and screen the tests can set or read. A fatal error does not end the
 * test process but surfaces as a ProcessExit exception or through fatal_code_of, which gives the
 * error code. After such an end, a further failing call gets a fresh TestReader.
 */
#include "reader/service/service.h"

#include <gtest/gtest.h>

#include "build_stamp.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using testing::fatal_code_of;
using testing::TempDir;
using testing::TestReader;

// The screen rows that hold the report, found from "Error code:" down.
int report_row(const HeadlessPc& pc) {
  // Searching backwards from position 0 can match only at the start of the row, so this is a
  // prefix test. Callers must check for -1 before using the rows below.
  for (int row = 0; row < kScreenRows; ++row)
    if (pc.row_trimmed(row).rfind("Error code:", 0) == 0) return row;
  return -1;
}

TEST(FatalError, ShowsTheReportWaitsForAKeyAndEndsWithStatusOne) {
  TestReader t;
  t.reader.screen.show_message("shown before");
  t.pc.push_keys({'x'});
  // Starts at a value that fails the check below if fatal_error returns without throwing.
  int status = -1;
  try {
    t.reader.service.fatal_error("vudisk", 36, "Out of memory.");
  } catch (const ProcessExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(t.reader.service.last_error_code(), "vu36");
  EXPECT_EQ(t.pc.keys_left(), 0u);
  // The report itself is kept for the real standard error.
  const std::string& report = t.pc.exit_report();
  EXPECT_EQ(report.rfind(std::string("Error code: vu36 ") + stamp::kBuildDate + " " + stamp::kBuildTime +
                             "\n\n"
                             "Out of memory.\n\nCannot continue.\n\n",
                         0),
            0u);
  EXPECT_NE(report.find("and contact your vendor.\n\nPress any key to exit program.\n\n"), std::string::npos);
}

TEST(FatalError, ReportLayoutOnTheScreenBeforeTheKey) {
  TestReader t;
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.service.fatal_error("vudisk", 36, "Out of memory."); }), "vu36");
  // No key was given: the screen is the report, scrolled to the bottom.
  const int row = report_row(t.pc);
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.pc.row_trimmed(row), std::string("Error code: vu36 ") + stamp::kBuildDate + " " + stamp::kBuildTime);
  EXPECT_EQ(t.pc.row_trimmed(row + 1), "");
  EXPECT_EQ(t.pc.row_trimmed(row + 2), "Out of memory.");
  EXPECT_EQ(t.pc.row_trimmed(row + 4), "Cannot continue.");
  EXPECT_EQ(t.pc.row_trimmed(row + 6), "For further assistance, please note");
  EXPECT_EQ(t.pc.row_trimmed(row + 7), "the error code and error message");
  EXPECT_EQ(t.pc.row_trimmed(row + 8), "and contact your vendor.");
  EXPECT_EQ(t.pc.row_trimmed(row + 10), "Press any key to exit program.");
  // The last row has index kScreenRows - 1, so two empty rows remain below the prompt.
  EXPECT_EQ(row + 10, kScreenRows - 3);  // two line feeds follow the last line
}

// The failed expression and the internal message are passed in but must not reach the screen; the
// row where fatal_error puts its text stays blank.
TEST(FatalError, InternalErrorsAndAssertionsShowOnlyTheCode) {
  TestReader t;
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.service.assert_failed("pos == 0", "vudisk", 518); }), "vu518");
  const int row = report_row(t.pc);
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.pc.row_trimmed(row + 2), "");
  EXPECT_EQ(t.pc.screen_text().find("pos == 0"), std::string::npos);

  TestReader u;
  EXPECT_EQ(fatal_code_of(u, [&] { u.reader.service.internal_error("main", 260, "can't get first document"); }),
            "ma260");
  EXPECT_EQ(u.pc.screen_text().find("first document"), std::string::npos);
}

// A code is the first two letters of the module name, then the number. The name x.c ends at its
// dot and leaves just x. The number is kept to 16 bits: 70000 - 65536 = 4464.
TEST(FatalError, ModuleNamesAreCutAtTheDotAndShortNamesKept) {
  TestReader t;
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.service.internal_error("x.c", 7, ""); }), "x7");
  TestReader u;
  EXPECT_EQ(fatal_code_of(u, [&] { u.reader.service.internal_error("service", 70000, ""); }), "se4464");
}

TEST(FatalError, OpenFailedNamesTheFileAndCutsLongNames) {
  TestReader t;
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.service.open_failed("print.hdr"); }), "se497");
  EXPECT_NE(t.pc.screen_text().find("Can't open file: print.hdr"), std::string::npos);

  TestReader u;
  // The name is cut to 110 characters, which with the 17 of the text before it makes 127. The line
  // feed right after them proves that no more of the name follows.
  EXPECT_EQ(fatal_code_of(u, [&] { u.reader.service.open_failed(std::string(300, 'n')); }), "se497");
  EXPECT_NE(u.pc.exit_report().find("Can't open file: " + std::string(110, 'n') + "\n"), std::string::npos);
}

TEST(Xcalloc, RefusesProductsOver16Bits) {
  TestReader t;
  EXPECT_EQ(t.reader.service.xcalloc(4097, 1).size(), 4097u);
  // 255 * 257 = 65535 is the largest size that fits 16 bits; 256 * 256 = 65536 would wrap to 0, so
  // it ends the program.
  EXPECT_EQ(t.reader.service.xcalloc(255, 257).size(), 65535u);
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.service.xcalloc(256, 256); }), "se347");
  EXPECT_NE(t.pc.screen_text().find("Out of memory."), std::string::npos);

  TestReader u;
  // The terminating zero brings this copy to 65536 bytes, one too many.
  EXPECT_EQ(fatal_code_of(u, [&] { u.reader.service.xstrdup(std::string(65535, 'a')); }), "se347");
}

TEST(Messages, RefusalsRingTheBell) {
  TestReader t;
  t.reader.screen.invalid_key();
  EXPECT_EQ(t.pc.row_trimmed(24).substr(0, 13), " Invalid key.");
  EXPECT_EQ(t.pc.bells(), 1);
  t.reader.screen.invalid_selection();
  EXPECT_EQ(t.pc.row_trimmed(24).substr(0, 19), " Invalid selection.");
  EXPECT_EQ(t.pc.bells(), 2);
  t.reader.screen.end_of_document();
  EXPECT_EQ(t.pc.row_trimmed(24).substr(0, 17), " End of document.");
  // The count stays at 2: reaching the end of a document is reported without a bell.
  EXPECT_EQ(t.pc.bells(), 2);
}

TEST(PauseHundredths, CountsAcrossMidnight) {
  TestReader t;
  // 50 hundredths from here end at 00:00:00.30, where the clock reads less than at the start, so a
  // plain comparison of the two times would go wrong.
  t.pc.set_clock(((23 * 60 + 59) * 60 + 59) * 100 + 80);  // 23:59:59.80
  t.reader.service.pause_hundredths(50);
  // The clock advances one hundredth per reading; the last reading was 00:00:00.30.
  EXPECT_EQ(t.pc.hundredths_since_midnight(), 31u);

  t.pc.set_clock(1000);
  t.reader.service.pause_hundredths(0);
  EXPECT_EQ(t.pc.hundredths_since_midnight(), 1002u);
}

TEST(ReadTrimmedLine, TrimsAndSplitsLongLines) {
  TempDir dir;
  const auto path = dir.write("lines.txt", "abc  \r\n     \n" + std::string(200, 'x') + "\nlast");
  InputFile f(std::fopen(path.c_str(), "rb"));
  ASSERT_TRUE(f);
  EXPECT_EQ(Service::read_trimmed_line(f), "abc");
  EXPECT_EQ(Service::read_trimmed_line(f), "");
  // One read gives at most 127 characters, and the rest of the line comes with the next: 127 + 73
  // = 200.
  EXPECT_EQ(Service::read_trimmed_line(f), std::string(127, 'x'));
  EXPECT_EQ(Service::read_trimmed_line(f), std::string(73, 'x'));
  EXPECT_EQ(Service::read_trimmed_line(f), "last");
  // Only the end of the file gives nullopt; the blank line above gave an empty string, so callers
  // can tell them apart.
  EXPECT_EQ(Service::read_trimmed_line(f), std::nullopt);
}

}  // namespace
}  // namespace lumo
