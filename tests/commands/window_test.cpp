// Filling and scrolling the window: header lines, pages, End, the end message.
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

class Window : public Scenario {
 protected:
  // Writes a library whose only document is the given text and opens it with no key pressed, so a
  // test begins on the first screen.
  void open_text(const std::string& text) {
    write(one_volume({{.name = "Main", .text = text}}, "Main"));
    start();
  }
};

TEST_F(Window, LeadingBracketLinesStayFixedWhileTheBodyScrolls) {
  open_text("[First title]\n  [Second title]\n[Third title]\n" + numbered_lines(40));
  EXPECT_EQ(row(0), " First title");
  EXPECT_EQ(row(3), "Line 1");
  press({key::PgUp, key::Up});
  EXPECT_EQ(row(3), "Line 1") << "nothing above the first body line";
  EXPECT_EQ(message(), "");
  press({key::Down, key::Down});
  EXPECT_EQ(row(0), " First title");
  EXPECT_EQ(row(1), "   Second title");
  EXPECT_EQ(row(2), " Third title");
  EXPECT_EQ(row(3), "Line 3");
  EXPECT_EQ(row(23), "Line 23");
  press({key::Up});
  EXPECT_EQ(row(3), "Line 2");
  press({key::End});
  EXPECT_EQ(row(23), "Line 40");
  EXPECT_EQ(row(3), "Line 20");
  EXPECT_EQ(row(2), " Third title");
}

TEST_F(Window, PagesOverlapByOneLine) {
  open_text(numbered_lines(60));
  EXPECT_EQ(message(), "PgDn for more...");
  press({key::PgDn});
  EXPECT_EQ(row(0), "Line 24");
  EXPECT_EQ(row(23), "Line 47");
  EXPECT_EQ(message(), "");
  press({key::PgDn});
  EXPECT_EQ(row(0), "Line 47");
  EXPECT_EQ(row(13), "Line 60");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(message(), "End of document.");
  press({key::PgUp});
  EXPECT_EQ(row(23), "Line 47");
  EXPECT_EQ(row(0), "Line 24");
  press({key::PgUp, key::PgUp});
  EXPECT_EQ(row(0), "Line 1");
  EXPECT_EQ(row(23), "Line 24");
}

TEST_F(Window, EndOnAShortDocumentShowsItFromTheTop) {
  open_text(numbered_lines(10));
  EXPECT_EQ(message(), "") << "a document that fits gets no hint";
  press({key::End});
  EXPECT_EQ(row(0), "Line 1");
  EXPECT_EQ(row(9), "Line 10");
  EXPECT_EQ(message(), "End of document.");
  press({key::Home});
  EXPECT_EQ(message(), "");
  EXPECT_EQ(row(0), "Line 1");
}

TEST_F(Window, DownAtTheEndOnlyRepeatsTheMessage) {
  open_text(numbered_lines(30));
  press({key::Down, key::Down, key::Down, key::Down, key::Down});
  EXPECT_EQ(row(0), "Line 6");
  EXPECT_EQ(message(), "");
  press({key::Down});
  EXPECT_EQ(row(23), "Line 30");
  EXPECT_EQ(message(), "End of document.") << "the Down that brings the last line in";
  press({key::Down});
  EXPECT_EQ(row(0), "Line 7");
  EXPECT_EQ(message(), "End of document.");
  press({key::Space, key::Tab, key::Tab});
  EXPECT_EQ(row(0), "Line 5") << "Space and Tab scroll a text by one line";
}

TEST_F(Window, AScreenfulOfBracketLinesLeavesABodyRow) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "[Title " + std::to_string(i) + "]\n";
  open_text(text + numbered_lines(5));
  // Only 23 of the 30 titles are fixed. Title 24 starts the body on the single row left, and Down
  // replaces it with Title 25.
  press({key::Down});
  EXPECT_EQ(row(22), " Title 23");
  EXPECT_EQ(row(23), " Title 25") << "the last row scrolls";
}

TEST_F(Window, CentreTopPutsALineInTheMiddleOfTheBody) {
  open_text(numbered_lines(60));
  Document& doc = t.reader.document;
  auto line_pos = [&](int n) {
    TextPos p = doc.next_line(0);
    while (--n > 0) p = doc.next_line(p);
    return p;
  };
  Viewer& v = t.reader.viewer;
  EXPECT_EQ(v.centre_top(line_pos(30)), line_pos(19));
  EXPECT_EQ(row(0), "") << "the body was cleared";
  EXPECT_EQ(v.centre_top(line_pos(5)), line_pos(1)) << "never above the body";
  EXPECT_EQ(v.centre_top(line_pos(58)), line_pos(37)) << "near the end the window stays full";
}

}  // namespace
}  // namespace lumo::testing
