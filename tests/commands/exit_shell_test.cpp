// Leaving the reader: the exit prompt and the shell escape.
#include "platform/headless/scripted_run.h"
#include "tests/commands/scenario.h"

namespace lumo::testing {
namespace {

class ExitShell : public Scenario {
 protected:
  void SetUp() override {
    write(one_volume({{.name = "Main", .text = numbered_lines(40)}}, "Main"));
    start({key::PgDn});
  }
};

TEST_F(ExitShell, YesOrEnterEndsTheProgram) {
  for (KeyCode answer : {KeyCode{'y'}, KeyCode{'Y'}, key::Enter}) {
    // A run that has ended cannot take the next answer, so each answer gets its own reader.
    TestReader fresh;
    fresh.pc.push_keys({key::AltX, answer});
    // A run that ends without a status becomes -1 and fails the check below.
    const int status = run_scripted([&] { fresh.reader.startup.run(Options{}); }).exit_status.value_or(-1);
    EXPECT_EQ(status, 0) << answer;
    EXPECT_EQ(fresh.pc.screen_text(), std::string(24, '\n')) << "a cleared screen";
  }
}

TEST_F(ExitShell, AnyOtherAnswerLeavesEverythingAsItWas) {
  const std::string before = row(0);
  for (KeyCode answer : {KeyCode{'n'}, key::Esc, key::F1}) {
    press({key::AltX, answer});
    EXPECT_EQ(message(), "Exit cancelled.") << answer;
    EXPECT_EQ(row(0), before);
  }
  EXPECT_FALSE(exit_status);
  // The cancelled prompts must not have left a record in the back history either.
  press({key::F6});
  EXPECT_EQ(message(), "No previous document.");
}

TEST_F(ExitShell, TheShellComesBackToTheSameScreen) {
  VideoMemory before{};
  t.pc.set_shell_action([&] {
    before = t.pc.video();  // the screen as the shell found it
    // The action plays a program that overwrites the screen and the border, so the reader has
    // something to restore.
    t.pc.video().fill(0x41);
    t.pc.set_border(5);
  });
  press({key::AltF10});
  EXPECT_EQ(t.pc.shells_run(), 1);
  EXPECT_EQ(t.pc.shell_banner(), "Type exit to return to lumo.\n");
  EXPECT_EQ(before[kRowBytes], 'L') << "the document was on the screen";
  EXPECT_TRUE(t.pc.video() == before) << "byte for byte";
  EXPECT_EQ(t.pc.border(), 0) << "the border colour set again";
  press({key::Up});
  EXPECT_EQ(row(0), "Line 23") << "the reader goes on where it was";
}

}  // namespace
}  // namespace lumo::testing
