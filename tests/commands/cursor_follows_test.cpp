// --cursor-follows: while a key is awaited the terminal cursor stands on the
// selected link or line, for screen readers; without it, on the message line.
#include "platform/headless/scripted_run.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// Runs the reader over a small scripted library and compares the terminal cursor that t.pc reports
// with the highlighted cells. Each test first calls menu(), whose argument picks the entry
// document, and then run_with(), which queues the keys and starts the reader with the option on or
// off. The library has to be written before the run, because the run opens it.
class CursorFollows : public Scenario {
 protected:
  // The keys are queued first, since startup.run() takes them within the same scripted run.
  void run_with(bool follows, const std::vector<KeyCode>& keys) {
    t.pc.push_keys(keys);
    run_scripted([&] { t.reader.startup.run(Options{.cursor_follows = follows}); });
  }
  void menu(const std::string& entry = "M") {
    // The title takes row 0, A row 1 and B row 2. B is indented so that its column is tested as
    // well as its row.
    write(one_volume({{.name = "M",
                       .kind = Kind::Menu,
                       .links = {{"A", "A"}, {"B", "B"}},
                       .text = "[Menu]\n<A> first\n    <B> second\n"},
                      {.name = "A", .text = "A.\n"},
                      {.name = "B", .text = "B.\n"},
                      {.name = "I",
                       .kind = Kind::Index,
                       .text = "[Index]\n- Alpha -> A\n- Beta -> B\n"}},
                     entry));
  }
};

TEST_F(CursorFollows, TheCursorStandsOnTheSelectedLink) {
  menu();
  run_with(true, {key::Down});
  ASSERT_EQ(cursor_rows(), std::vector<int>{2});
  EXPECT_EQ(t.pc.cursor_row(), 2);
  const std::string highlighted = cursor_columns(2);  // "first-last"
  // Only the part before the dash is compared: "22-36" would give "22".
  EXPECT_EQ(std::to_string(t.pc.cursor_col()), highlighted.substr(0, highlighted.find('-')))
      << "on the first cell of the selected link";
}

TEST_F(CursorFollows, TheCursorStandsOnTheSelectedIndexLine) {
  menu("I");
  run_with(true, {key::Down});
  // front() on an empty vector is undefined, so this has to stop the test when nothing is
  // highlighted.
  ASSERT_EQ(cursor_rows().size(), 1u);
  EXPECT_EQ(t.pc.cursor_row(), cursor_rows().front());
  const std::string highlighted = cursor_columns(cursor_rows().front());
  EXPECT_EQ(std::to_string(t.pc.cursor_col()), highlighted.substr(0, highlighted.find('-')));
}

TEST_F(CursorFollows, WithoutItTheCursorStaysOnTheMessageLine) {
  menu();
  run_with(false, {key::Down});
  // Rows 0 to 23 are the window, which makes row 24 the message line.
  EXPECT_EQ(t.pc.cursor_row(), 24);
}

}  // namespace
}  // namespace lumo::testing
