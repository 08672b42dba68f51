/*
 * Checks how the document is split into lines: which lines are shown, where the text ends, and how
 * positions map to buffered chunks. Documents are set up from literal bytes, then walked with
 * next_line and prev_line, or with line_walk, which hands out pointers and lengths. Positions are
 * file offsets plus POS_BIAS, which leaves 0 free to mean no line. The walks share the pool's
 * current buffer and pointer, so the order of calls matters in the tests that look at them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

using Lines = std::vector<std::string>;

class TextLinesTest : public TextTest {};

TEST_F(TextLinesTest, ShownLinesPassOverFormatLinesAndStopAtTheEndLine) {
  struct Case {
    const char* what;
    std::string text;
    Lines shown;
  };
  const std::vector<Case> cases = {
      {"format lines at the top", ".Fa\n.Fb\nthird\nfourth\n", {"third", "fourth"}},
      {"format lines inside", "one\n.Fx\ntwo\n.Fy\n", {"one", "two"}},
      {"small f is shown", ".fa\n.Fb\nc\n", {".fa", "c"}},
      {".Q ends", "one\ntwo\n.Q\nthree\n", {"one", "two"}},
      {".q ends", "one\ntwo\n.q\nthree\n", {"one", "two"}},
      {"/Q ends", "one\ntwo\n/Q\nthree\n", {"one", "two"}},
      {"/q ends", "one\n/q\n", {"one"}},
      {"./ and Q. do not end", "one\n/.\nQ.\n", {"one", "/.", "Q."}},
      {"header of length 0, empty lines", "\n\nx\n", {"", "", "x"}},
  };
  // Both directions must give the same list, so the backward walk has to skip the same format
  // lines and start before the same end line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_up(plain("l.txt", c.text));
    EXPECT_EQ(texts(lines_forward()), c.shown);
    EXPECT_EQ(texts(lines_backward()), c.shown);
  }
}

TEST_F(TextLinesTest, FirstShownLineAfterLeadingFormatLines) {
  set_up(plain("l.txt", ".Fa\n.Fb\nthird\n"));
  const TextPos third = doc().next_line(0);
  // The two leading format lines take 4 bytes each, so the third line starts at offset 8.
  EXPECT_EQ(third, 8 + POS_BIAS);
  EXPECT_EQ(doc().prev_line(third), 0);
  EXPECT_EQ(doc().prev_line(third), 0);  // and again: nothing loops
}

TEST_F(TextLinesTest, RawNextLineReturnsFormatLines) {
  set_up(plain("l.txt", "one\n.Fx\ntwo\n"));
  const TextPos one = doc().next_line(0);
  EXPECT_EQ(line_at(doc().raw_next_line(one)), ".Fx");
  EXPECT_EQ(line_at(doc().next_line(one)), "two");
  // From 0 both calls agree here because the first line is not a format line; they differ only
  // after it, where .Fx follows.
  EXPECT_EQ(doc().raw_next_line(0), one);
}

TEST_F(TextLinesTest, LinesAcrossAChunkBoundary) {
  const std::string first = std::string(3999, 'a') + "\n";  // the first chunk ends at 4000
  set_up(plain("l.txt", first + "second" + std::string(150, 's') + "\n" + std::string(200, 'c') + "\n"));
  const TextPos a = doc().next_line(0);
  const TextPos second = doc().next_line(a);
  // 3999 letters and a line feed fill the first 4000 bytes exactly, so the second line begins on
  // the first byte of the next chunk.
  EXPECT_EQ(second, 4000 + POS_BIAS);
  EXPECT_EQ(pool().cur_buf()->start, 4000);
  EXPECT_EQ(doc().prev_line(second), a);
  // Stepping back over the boundary must bring the first chunk back as the current buffer.
  EXPECT_EQ(pool().cur_buf()->start, 0);
}

TEST_F(TextLinesTest, PosPtrOfZeroChangesNothing) {
  set_up(plain("l.txt", "one\ntwo\n"));
  doc().next_line(doc().next_line(0));
  // Two steps move the cursor off its starting place first, so an unwanted reset would show.
  const TextBuffer* buf = pool().cur_buf();
  const std::uint8_t* ptr = pool().cur_ptr();
  EXPECT_EQ(doc().pos_ptr(0), nullptr);
  EXPECT_EQ(pool().cur_buf(), buf);
  EXPECT_EQ(pool().cur_ptr(), ptr);
}

TEST_F(TextLinesTest, PositionsOutsideTheDocumentAreInternalErrors) {
  set_up(plain("l.txt", "one\ntwo\n"));
  // Offset 9000 lies far beyond the 8 bytes of this file.
  EXPECT_EQ(fatal_code_of(t, [&] { doc().pos_ptr(9000 + POS_BIAS); }), "do183");
  // A second reader is used because the first has just ended in a fatal error. The fixture builds
  // the pool only for its own reader, so this one needs init before setupdoc.
  TestReader t2;
  t2.reader.buffers.init();
  ASSERT_EQ(t2.reader.document.setupdoc(plain("m.txt", "x\n"), 0), 1);
  // Here 50 is passed as it is, without POS_BIAS, and gives a different code from a position past
  // the end.
  EXPECT_EQ(fatal_code_of(t2, [&] { t2.reader.document.pos_ptr(50); }), "do207");
}

TEST_F(TextLinesTest, HeaderOnlyDocumentHasNoLines) {
  set_up(memory(record_document(doc_record('T') + text_record(), "")));
  EXPECT_EQ(doc().next_line(0), 0);
  EXPECT_EQ(doc().prev_line(0), 0);
}

TEST_F(TextLinesTest, HeaderIsNeverTakenForLines) {
  const std::string header = doc_record('T') + text_record();
  set_up(memory(record_document(header, "one\ntwo\n")));
  EXPECT_EQ(texts(lines_forward()), (Lines{"one", "two"}));
  EXPECT_EQ(texts(lines_backward()), (Lines{"one", "two"}));
  // The text starts after the 10 bytes in front and the records: 44 + 12 = 56 bytes of records put
  // the first line at offset 66.
  EXPECT_EQ(doc().next_line(0), static_cast<TextPos>(10 + header.size()) + POS_BIAS);
}

// The reading cursor left at the top of the first chunk (by pos_ptr) is in
// the header: the search for the end starts below it.
TEST_F(TextLinesTest, EndIsNeverLookedForInTheHeader) {
  // The document name itself contains a .Q line. A search for the end that began in the header
  // would stop there and lose both text lines.
  set_up(memory(record_document(doc_record('T', 0, 0, "x\n.Q\n") + text_record(), "one\ntwo\n")));
  const TextPos one = doc().next_line(0);
  doc().pos_ptr(one);  // the cursor stays at the chunk's first byte
  EXPECT_EQ(line_at(doc().prev_line(0)), "two");
}

TEST_F(TextLinesTest, LineWalkReturnsFormatLinesAndTheFirstLineEvenIfItEnds) {
  set_up(plain("l.txt", ".Fa\none\n.Fb\ntwo\n.Q\nrest\n"));
  Lines walked;
  std::uint16_t length = 0;
  // A null pointer starts the walk, and each returned line is passed back with its length to find
  // the next.
  for (const std::uint8_t* l = doc().line_walk(nullptr, length); l != nullptr; l = doc().line_walk(l, length))
    walked.emplace_back(reinterpret_cast<const char*>(l), length);
  // The lengths include the line feed. The leading .Fa is passed over but the inner .Fb is
  // returned, and .Q stops the walk without being returned.
  EXPECT_EQ(walked, (Lines{"one\n", ".Fb\n", "two\n"}));

  set_up(plain("e.txt", ".Q\nrest\n"));
  const std::uint8_t* first = doc().line_walk(nullptr, length);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), length), ".Q\n");
}

TEST_F(TextLinesTest, ShowLinePutsTheLineIntoTheWindow) {
  set_up(plain("l.txt", "first line\nsecond\n"));
  t.reader.screen.win_clear();
  const TextPos one = doc().next_line(0);
  t.reader.screen.show_line(one);
  t.reader.screen.show_line(doc().next_line(one));
  EXPECT_EQ(t.pc.row_trimmed(0), "first line");
  EXPECT_EQ(t.pc.row_trimmed(1), "second");
  // Showing a second line must not move the first shown position.
  EXPECT_EQ(t.reader.screen.win_first_shown(), one);
}

}  // namespace
}  // namespace lumo::testing
