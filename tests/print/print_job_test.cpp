// The print job: a document of a small library printed to a file device
// (or a stand-in spooler), the bytes compared exactly.
#include "platform/key_codes.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "build_stamp.h"
#include "hdx/library.h"
#include "reader/print/print_line_layout.h"
#include "tests/print/cups_server.h"
#include "tests/print/stand_in_spooler.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using print_test::read_file;
using print_test::StandInSpooler;
using ::testing::HasSubstr;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFormFeed = "\f";

// Each line ends in a bare LF, while the expected output has CR LF: the line ends on paper come
// from the print settings, not from this text.
std::string numbered_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The maker's notice as the job prints it with the default width and a job
// margin of `job_margin`: a blank line, then the notice moved left as far as
// it needs to end within 78 columns.
std::string notice_lines(int job_margin) {
  // The notice obeys the same rule as a document line: a notice of 75 characters with a job margin
  // of 5 starts at column 78 - 75 = 3, and one of 78 or more starts at 0. It is moved, not cut.
  const std::string_view notice = stamp::kMakerNotice;
  EXPECT_EQ(notice.find('\n'), std::string_view::npos) << "expected a notice of one line";
  const int margin = std::max(0, std::min(78 - static_cast<int>(notice.size()), job_margin));
  // The blank line above the notice still carries the full job margin, so with margin 5 it is five
  // blanks and CR LF, not a bare CR LF. The comparisons are byte for byte, so these blanks matter.
  return std::string(static_cast<std::size_t>(job_margin), ' ') + std::string(kCrLf) +
         std::string(static_cast<std::size_t>(margin), ' ') + std::string(notice) + std::string(kCrLf);
}

// Without a width the document leaves it unset, and the job then prints with the default left
// margin of 5. A given width can lower that margin, see WideDocumentLowersTheJobMargin.
hdx::Document text_document(const std::string& text, std::optional<std::uint16_t> width = std::nullopt) {
  hdx::Document doc;
  doc.name = "Doc";
  doc.kind = hdx::Kind::Text;
  doc.text = text;
  doc.width = width;
  return doc;
}

// A document whose text bytes are given as they stand (CR LF line ends), 10 wide.
hdx::Document raw_document(const std::string& raw_text) {
  // The text goes into raw_text and not text, so control bytes and format lines can be placed
  // exactly. A width of 10 leaves 78 - 10 = 68 columns free, which does not lower the left margin.
  hdx::Document doc;
  doc.name = "Doc";
  doc.kind = hdx::Kind::Text;
  doc.width = 10;
  doc.raw_text = raw_text;
  return doc;
}

// The tests use relative names such as "rdgout" and look for them in dir, so dir has to be the
// current folder before anything is opened. Declared first, it is also destroyed after the reader
// t.
class PrintJobTest : public ::testing::Test {
 protected:
  // Writes a library holding the document and makes it the current document.
  void open_document(hdx::Document doc) {
    // The name is copied here because the document is moved into the library below, and the lookup
    // still needs it afterwards.
    const std::string name = doc.name;
    hdx::Library lib;
    lib.entry = name;
    lib.add_domain("docs", name).add_volume(1, "docs.ddb").add_document(std::move(doc));
    hdx::write_library(lib, dir.path());
    // The order matters: the library must be on disk before read_config, and the buffers must be
    // set up before a document is looked up and made current. The ASSERTs end only this helper,
    // not the calling test.
    t.reader.library.read_config("lumo");
    t.reader.buffers.init();
    DocId id;
    ASSERT_EQ(t.reader.library.find_name("**" + name, id), 1);
    ASSERT_EQ(t.reader.document.setupdoc(id, 1), 1);
  }
  void open_text(const std::string& text, std::optional<std::uint16_t> width = std::nullopt) {
    open_document(text_document(text, width));
  }
  void open_raw(const std::string& raw_text) { open_document(raw_document(raw_text)); }
  // The settings file, printing to the file "rdgout".
  void settings(const std::string& lines) { dir.write("print.cfg", "dev rdgout\n" + lines); }
  // Runs one whole job and returns what the device file holds afterwards. Opening the file
  // truncates it, so a second call in the same test returns only the second job's bytes.
  std::string printed(bool translate = true) {
    if (translate)
      t.reader.printing.print_translated();
    else
      t.reader.printing.print_untranslated();
    return read_file(dir.path() / "rdgout");
  }
  std::string message() const { return t.pc.row_trimmed(24); }
  // The bytes of the document lines (margin 5, default codes) between `from` and `to`.
  static std::string body(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "     line " + std::to_string(i) + "\r\n";
    return s;
  }

  testing::TempDir dir{true};
  testing::TestReader t;
};

TEST_F(PrintJobTest, SixtyLinesMakeTwoPagesAndTheNotice) {
  settings("");
  open_text(numbered_lines(60));
  const std::string expected = "\r\n\r\n" + body(1, 54) + "\f" + "\r\n\r\n" + body(55, 60) + notice_lines(5) + "\f";
  EXPECT_EQ(printed(), expected);
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
}

TEST_F(PrintJobTest, LongDocumentIsWalkedAcrossItsChunks) {
  // Without margins and with 32000 lines per page no page end falls inside the text, so a line
  // lost or doubled where two chunks meet is the only thing that could disturb the sequence.
  settings("tm 0\nbm 0\nlpp 32000\n");
  open_text(numbered_lines(1500));  // about 16 KB: several chunks of the pool
  EXPECT_EQ(printed(), body(1, 1500) + notice_lines(5) + "\f");
}

TEST_F(PrintJobTest, UseLineCountFillsPagesWithNewLines) {
  // With ulc no form feed is sent: pages are ended by new lines up to 66. Page two has used 2 + 6
  // + 2 = 10 lines, hence the fill of 56.
  settings("ulc\n");
  open_text(numbered_lines(60));
  auto fill = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kCrLf;
    return s;
  };
  // Page one ends at count 56 and is filled to 66; page two holds 2 + 6 + 2 lines.
  const std::string expected = fill(2) + body(1, 54) + fill(10) + fill(2) + body(55, 60) + notice_lines(5) + fill(56);
  EXPECT_EQ(printed(), expected);
}

TEST_F(PrintJobTest, LongLinesMoveLeftButAreNotCut) {
  settings("");
  const std::string l76(76, 'a');
  const std::string l80(80, 'b');
  const std::string l70(70, 'c');
  open_text(l76 + "\n" + l80 + "\n" + l70 + "\n", 60);  // doc_width 60: job margin 5
  // Each line gets its own margin: 78 - 76 = 2 for the a's, 0 for the 80 b's, which run past the
  // width uncut, and the full 5 for the c's, as 78 - 70 = 8 is more than needed.
  const std::string expected = "\r\n\r\n  " + l76 + "\r\n" + l80 + "\r\n     " + l70 + "\r\n" + notice_lines(5) + "\f";
  EXPECT_EQ(printed(), expected);
}

TEST_F(PrintJobTest, WideDocumentLowersTheJobMargin) {
  settings("");
  // The margin is lowered for the whole job, although the line itself is short: the notice and its
  // blank line follow with 3 as well.
  open_text("short\n", 75);  // 78 - 75 = 3
  EXPECT_EQ(printed(), "\r\n\r\n   short\r\n" + notice_lines(3) + "\f");
}

TEST_F(PrintJobTest, CodesFramePagesLinesAndBrackets) {
  // The codes are decimal bytes: 27 64 is ESC @, 60 and 62 are the brackets < and > around each
  // line. The job's end codes 27 69 12 go out after the form feed that ends the last page.
  settings("bp 27 64\nep 27 69 12\nstart bold 27 69\nstop bold 27 70\nat sol 60\nat eol 62\ntm 0\nlm 0\n");
  open_text("A[bc]d\na\\[b\n", 10);
  const std::string notice = std::string(stamp::kMakerNotice);
  // ESC is written in octal before E and F because a hex escape would swallow the letters after it
  // as further digits. The blank line before the notice is framed too, which gives the empty pair
  // of brackets.
  const std::string expected = "\x1b@<A\033Ebc\033Fd>\r\n<a[b>\r\n<>\r\n<" + notice + ">\r\n" + "\f\033E\f";
  EXPECT_EQ(printed(), expected);
}

TEST_F(PrintJobTest, F5TranslatesAndShiftF5SendsTheDocumentsOwnBytes) {
  settings("tm 0\nlm 0\n");
  open_raw("\x82\xc4\x07z\r\nCopyright 1992 ZEL\r\n");  // the second line suppresses the notice
  // Under translation 0x82 becomes e, 0xC4 a minus and 0x07 a question mark. Without it the first
  // two pass unchanged, but 0x07 still goes out as a blank.
  EXPECT_EQ(printed(true), "e-?z\r\nCopyright 1992 ZEL\r\n\f");
  EXPECT_EQ(printed(false), "\x82\xc4 z\r\nCopyright 1992 ZEL\r\n\f");
}

TEST_F(PrintJobTest, CharCodesReplaceACharacterInBothModes) {
  // The first number, 156 (octal 234), is the character replaced, and the rest is what is sent for
  // it. The replacement holds 156 itself, which shows that it is not looked up again.
  settings("tm 0\nlm 0\nx 156 27 82 51 156\n");
  // The second line has just the three pieces that hold back the notice: "opyright", "199" and
  // "ZEL".
  open_raw("a\234b\r\nopyright 199 ZEL\r\n");
  EXPECT_EQ(printed(true), "a\x1bR3\234b\r\nopyright 199 ZEL\r\n\f");
  EXPECT_EQ(printed(false), "a\x1bR3\234b\r\nopyright 199 ZEL\r\n\f");
}

TEST_F(PrintJobTest, HeaderFileCountsItsLinesAndAPageEndFallsAfterIt) {
  settings("tm 1\nbm 0\nlpp 3\nlm 0\n");
  // The form feed and the 0x1A inside the header lines do not reach the paper; a form feed let
  // through would start a new sheet that the line count knows nothing about.
  dir.write("print.hdr", "H1\r\nH2\x0c\r\nH3\x1a\r\n");
  open_raw("one\r\ntwo\r\n");
  // The header takes count 2..4 of page one (3 lines); the page ends after it.
  const std::string expected =
      "\r\nH1\r\nH2\r\nH3\r\n\f\r\none\r\n\f\r\ntwo\r\n\r\n\f\r\n" + std::string(stamp::kMakerNotice) + "\r\n\f";
  // The notice is subject to page ends like other lines: its blank line closes page three, and its
  // text stands under the top margin of page four.
  EXPECT_EQ(printed(), expected);
}

TEST_F(PrintJobTest, RawPrintWithAHeaderPrintsAsUsual) {
  // Even with raw print the header is sent first and the page is still closed with a form feed.
  settings("raw print\ntm 0\nlm 0\n");
  dir.write("print.hdr", "HDR\r\n");
  open_raw("text (C) Copyright 1995 ZEL\r\n");
  EXPECT_EQ(printed(), "HDR\r\ntext (C) Copyright 1995 ZEL\r\n\f");
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
}

TEST_F(PrintJobTest, TrailerIsFtrElseTrl) {
  settings("tm 0\nlm 0\n");
  open_raw("text Copyright 1999 by ZEL\r\n");
  dir.write("print.trl", "TRL\n");
  // The trailer goes out as it stands: TRL keeps its bare LF, and FTR below, which has no line
  // end, is followed directly by the form feed.
  EXPECT_EQ(printed(), "text Copyright 1999 by ZEL\r\nTRL\n\f");
  // print.trl is still there, so this checks precedence. It also shows that the trailer is looked
  // up again for each job, unlike the parameter file.
  dir.write("print.ftr", "FTR");
  EXPECT_EQ(printed(), "text Copyright 1999 by ZEL\r\nFTR\f");
}

TEST_F(PrintJobTest, NoticeRules) {
  struct Case {
    std::string raw;
    bool notice;
  };
  // The notice is left out when one line holds "opyright", "199" and "ZEL" together, or when
  // nothing but format lines follows the first line. A title with nothing after it still gets the
  // notice.
  const std::vector<Case> cases = {
      {"x\r\n(c) Copyright 1993 ZEL Inc.\r\n", false},
      {"x\r\nCopyright 1993 by someone\r\n", true},  // no ZEL
      {"x\r\nopyright ZEL 2001\r\n", true},          // no 199
      {"Title\r\n.Fpage\r\n.Fmore\r\n", false},      // only format lines after the top
      {"Title\r\n.Fpage\r\nbody\r\n", true},         // a text line after the format line
      {"Title\r\n", true},
  };
  for (const auto& c : cases) {
    // Each case needs its own folder and reader, because a reader reads the parameter file only
    // once and keeps its current document. The fixture's dir and t are not used here.
    testing::TempDir case_dir(true);
    testing::TestReader fresh;
    case_dir.write("print.cfg", "dev rdgout\ntm 0\nlm 0\n");
    hdx::Library lib;
    lib.entry = "Doc";
    lib.add_domain("docs", "Doc").add_volume(1, "docs.ddb").add_document(raw_document(c.raw));
    hdx::write_library(lib, case_dir.path());
    fresh.reader.library.read_config("lumo");
    fresh.reader.buffers.init();
    DocId id;
    ASSERT_EQ(fresh.reader.library.find_name("**Doc", id), 1);
    ASSERT_EQ(fresh.reader.document.setupdoc(id, 1), 1);
    fresh.reader.printing.print_job(true);
    const std::string out = read_file(case_dir.path() / "rdgout");
    EXPECT_EQ(out.find(stamp::kMakerNotice) != std::string::npos, c.notice) << c.raw;
    EXPECT_EQ(out.find(".F"), std::string::npos) << "format lines are never printed: " << c.raw;
  }
}

TEST_F(PrintJobTest, PlainFileGetsNoNotice) {
  settings("tm 0\nlm 0\n");
  dir.write("readme.txt", "plain text\r\n");
  hdx::Library lib;
  lib.entry = "Doc";
  lib.add_domain("docs", "Doc").add_volume(1, "docs.ddb").add_document(text_document("x\n"));
  hdx::write_library(lib, dir.path());
  t.reader.library.read_config("lumo");
  t.reader.buffers.init();
  DocId id;
  ASSERT_TRUE(docid_make_file(id, "readme.txt"));
  ASSERT_EQ(t.reader.document.setupdoc(id, 1), 1);
  EXPECT_EQ(printed(), "plain text\r\n\f");
}

TEST_F(PrintJobTest, KeyStopsTheJobAndTheClosingStepsAreSent) {
  settings("bp 65\nep 66\n");
  open_text(numbered_lines(200));
  // read_key takes F5, as the command loop would, and leaves q waiting, so the job finds it at its
  // first check.
  t.pc.push_burst({key::F5, 'q'});  // F5, then a key typed while printing
  ASSERT_EQ(t.pc.read_key(), key::F5);
  dir.write("print.ftr", "END");
  // The start codes and the top margin are already out when the key is seen, and no document line
  // follows. Notice, trailer, form feed and end codes are still sent, so the printer is left as
  // after a complete job.
  EXPECT_EQ(printed(), "A\r\n\r\n" + notice_lines(5) + "END" + "\f" + "B");
  EXPECT_THAT(message(), HasSubstr("Print stopped by user."));
  EXPECT_FALSE(t.pc.key_waiting());  // the key was taken, not left for a command
}

TEST_F(PrintJobTest, PagePauseAsksBeforeEveryPageAndTheAnswerIsNoStop) {
  settings("pp\n");
  open_text(numbered_lines(60));
  // Sixty lines make two pages, so two keys are needed. With fewer the second pause would have no
  // answer, and a key left over would count as a stop or remain in the queue.
  t.pc.push_keys({'a', 'b'});
  const std::string out = printed();
  EXPECT_EQ(t.pc.keys_left(), 0u);  // one answer per page
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
  EXPECT_EQ(out, "\r\n\r\n" + body(1, 54) + "\f" + "\r\n\r\n" + body(55, 60) + notice_lines(5) + "\f");
}

TEST_F(PrintJobTest, NotReadyPrinterIsTestedOnlyWhenAsked) {
  settings("tpr\n");
  open_text("text\n");
  t.pc.set_printer_status(0x30);  // out of paper
  t.reader.printing.print_job(true);
  EXPECT_THAT(message(), HasSubstr("Printer not ready."));
  // The missing file shows that the status is tested before the device is opened; opening it would
  // have created the file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "rdgout"));
  t.pc.set_printer_status(0x90);
  t.reader.printing.print_job(true);
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
}

TEST_F(PrintJobTest, DeviceThatDoesNotOpenIsReportedAndNothingIsSent) {
  // The folder does not exist, so the failure comes at opening, before any byte is written.
  dir.write("print.cfg", "dev rdg/missing/out\n");
  open_text("text\n");
  t.reader.printing.print_job(true);
  EXPECT_THAT(message(), HasSubstr("Cannot access printer."));
}

TEST_F(PrintJobTest, WriteFailureIsAPrinterError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device opens without error and refuses the bytes only when they are written, which is why
  // the message differs from that of a device that does not open.
  std::filesystem::create_symlink("/dev/full", dir.path() / "rdgfull");
  dir.write("print.cfg", "dev rdgfull\n");
  open_text(numbered_lines(3));
  t.reader.printing.print_job(true);
  EXPECT_THAT(message(), HasSubstr("Printer error."));
}

// The spooler gets a text job unless the parameters ask for raw print.
struct SpoolCase {
  const char* name;
  const char* settings;
  const char* lp_args;
};
// GoogleTest finds this by the type of its argument and shows the case by name; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const SpoolCase& c, std::ostream* os) { *os << c.name; }

class PrnGoesToTheSpooler : public PrintJobTest, public ::testing::WithParamInterface<SpoolCase> {};

TEST_P(PrnGoesToTheSpooler, RawOnlyWithRawPrint) {
  // It must exist before the job starts, since the job finds lp through PATH. The script's exit
  // status is that of cat, so the job counts as accepted.
  StandInSpooler lp("cat > \"$RECORD/received\"\n");
  dir.write("print.cfg", std::string("tm 0\nlm 0\n") + GetParam().settings);  // the default device: prn
  open_raw("one\r\ntwo Copyright 1990 ZEL\r\n");
  t.reader.printing.print_job(true);
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
  EXPECT_EQ(lp.received(), "one\r\ntwo Copyright 1990 ZEL\r\n\f");
  EXPECT_EQ(lp.args(), GetParam().lp_args);
}

// The last argument gives each case its name as a suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PrintJob, PrnGoesToTheSpooler,
                         ::testing::Values(SpoolCase{"Text", "", "-o document-format=text/plain\n"},
                                           SpoolCase{"Raw", "raw print\n", "-o raw\n"}),
                         [](const ::testing::TestParamInfo<SpoolCase>& p) { return std::string(p.param.name); });

// A real spooler: a job of several pages, with form feeds and bytes of
// every kind, reaches the queue whole, byte for byte what lp was given, with
// and without raw print, on the default queue or the one that $LPDEST or
// $PRINTER names.
struct CupsCase {
  const char* name;
  const char* settings;
  const char* variable;  // the environment variable naming the queue, or nullptr
  const char* queue;     // where the job must arrive
};
void PrintTo(const CupsCase& c, std::ostream* os) { *os << c.name; }

class CupsPrintJob : public PrintJobTest, public ::testing::WithParamInterface<CupsCase> {};

TEST_P(CupsPrintJob, ArrivesWhole) {
  // The server comes first and lives to the end of the test: its clients are pointed to it by
  // environment variables, which its destructor puts back.
  print_test::CupsServer cups;
  if (!cups.running()) GTEST_SKIP() << cups.why_not();
  std::string text;
  for (int i = 1; i <= 130; ++i) text += "line " + std::to_string(i) + (i % 40 == 0 ? "\f\r\n" : "\r\n");
  text += std::string("bytes \x1b@\x01\x7f\x80\xb3\xff end\r\n");
  open_raw(text);
  const CupsCase& c = GetParam();
  dir.write("print.cfg", c.settings);  // the default device: prn
  std::string expected;
  {
    StandInSpooler lp("cat > \"$RECORD/received\"\n");
    t.reader.printing.print_job(false);
    expected = lp.received();
  }
  // This also guards against an empty capture, with which the comparison below would prove
  // nothing.
  ASSERT_GT(expected.size(), text.size()) << "the job as lp gets it, with its margins and page ends";

  // The variable is set only around the real job. The server object has LPDEST and PRINTER unset,
  // so removing it again restores that state for the lpstat and lp calls that follow.
  if (c.variable) setenv(c.variable, "second", 1);
  t.reader.printing.print_job(false);
  if (c.variable) unsetenv(c.variable);
  EXPECT_THAT(message(), HasSubstr("Printing finished."));
  const std::vector<std::string> jobs = cups.take_jobs(c.queue);
  ASSERT_EQ(jobs.size(), 1u) << "one job on " << c.queue << "; the spooler's log:\n" << cups.log();
  // The strings are compared inside EXPECT_TRUE so that a failure reports two sizes instead of
  // dumping several pages of control bytes.
  EXPECT_TRUE(jobs[0] == expected) << "the job arrived changed: " << jobs[0].size() << " bytes of " << expected.size();
  const char* other = std::string_view(c.queue) == "first" ? "second" : "first";
  EXPECT_TRUE(cups.take_jobs(other).empty()) << "a job on " << other;
}

INSTANTIATE_TEST_SUITE_P(PrintJob, CupsPrintJob,
                         ::testing::Values(CupsCase{"Text", "", nullptr, "first"},
                                           CupsCase{"Raw", "raw print\n", nullptr, "first"},
                                           CupsCase{"TextToLpdest", "", "LPDEST", "second"},
                                           CupsCase{"RawToPrinter", "raw print\n", "PRINTER", "second"}),
                         [](const ::testing::TestParamInfo<CupsCase>& p) { return std::string(p.param.name); });

TEST_F(PrintJobTest, SpoolerMissingOrRefusingCannotBeAccessed) {
  open_text("text\n");
  {
    StandInSpooler none(std::nullopt);
    t.reader.printing.print_job(true);
    EXPECT_THAT(message(), HasSubstr("Cannot access printer."));
  }
  {
    // This lp takes the whole job and then exits with 1, so the refusal is known only when the
    // device is closed. It is reported like a missing lp, not as a printer error.
    StandInSpooler refusing("cat > /dev/null\nexit 1\n");
    t.reader.printing.print_job(true);
    EXPECT_THAT(message(), HasSubstr("Cannot access printer."));
  }
}

TEST_F(PrintJobTest, ParameterFileIsReadOnlyOnce) {
  StandInSpooler lp("cat > \"$RECORD/received\"\n");
  open_text("text\n");
  t.reader.printing.print_job(true);  // no parameter file: the defaults, to the spooler
  // Without this check the missing file below would prove little: the first job must really have
  // gone out with the defaults.
  ASSERT_TRUE(lp.ran());
  dir.write("print.cfg", "dev rdgout\n");
  t.reader.printing.print_job(true);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "rdgout"));
  EXPECT_EQ(t.reader.printing.params().device_name(), "prn");
}

}  // namespace
}  // namespace lumo
