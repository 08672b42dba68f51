// End-to-end tests of the real lumo in a tmux pane of 80x25 under a UTF-8
// locale: keys are sent with send-keys and the screen read with
// capture-pane. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class LumoInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "lumo-e2e.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
  }
  void TearDown() override {
    tmux_.reset();
    if (!work_.empty()) fs::remove_all(work_);
  }

  // A library written by the library maker into a folder of its own.
  fs::path make_library() {
    const fs::path lib = work_ / "lib";
    fs::create_directories(lib);
    EXPECT_EQ(std::system((shell_quote(MAKE_LIBRARY) + " " + shell_quote(lib.string())).c_str()), 0) << "no library";
    return lib;
  }
  // Runs lumo in the folder; after it ends the pane shows its exit status.
  void start_in(const fs::path& folder, const std::vector<std::string>& more_environment = {},
                const std::string& options = "") {
    std::string settings = more_environment.empty() ? "" : "env ";
    for (const std::string& setting : more_environment) settings += shell_quote(setting) + " ";
    const std::string run = "cd " + shell_quote(folder.string()) + " && " + settings + shell_quote(LUMO_BINARY) +
                            (options.empty() ? "" : " " + options) + "; echo \"lumo-status=$?\"; sleep 60";
    tmux_ = std::make_unique<TmuxSession>("sh -c " + shell_quote(run), environment(), /*status_line=*/false);
  }
  // A library that is not in the folder is looked for in the test's own
  // folders only; the reader's state (the place saved at exit) goes there too.
  std::vector<std::string> environment() const {
    return {"SHELL=/bin/sh",
            "LANG=C.UTF-8",
            "LC_ALL=C.UTF-8",
            "HOME=" + (work_ / "home").string(),
            "XDG_DATA_HOME=" + (work_ / "data").string(),
            "XDG_CONFIG_HOME=" + (work_ / "config").string(),
            "XDG_STATE_HOME=" + (work_ / "state").string(),
            "XDG_DATA_DIRS=" + (work_ / "data-dirs").string(),
            "LUMO_PATH="};
  }
  // The process id of lumo: the one child of the pane's shell.
  int lumo_pid() const {
    const std::string shell = tmux_->display("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }
  // Whether the process is stopped (state T in /proc).
  static bool stopped(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
  }
  // The screen is `before` again, and keys are read in lumo's modes: Up
  // moves the highlight away, Down brings it back.
  void expect_repainted_and_reading(const std::string& before) {
    EXPECT_TRUE(wait_colored(before, true)) << "the screen was not repainted\n" << screen();
    keys("Up");
    EXPECT_TRUE(wait_colored(before, false)) << "keys are not read\n" << screen();
    keys("Down");
    EXPECT_TRUE(wait_colored(before, true)) << screen();
  }
  // The file's contents once a command has written it (up to 10 seconds).
  static std::string written(const fs::path& file) {
    for (int i = 0; i < 100 && !(fs::exists(file) && fs::file_size(file) > 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void keys(const std::string& names) { tmux_->send_keys(names); }
  // Waits up to 10 seconds for the text to appear on the screen.
  void wait_for(const std::string& text) {
    ASSERT_TRUE(tmux_->wait_for_text(text)) << '"' << text << "\" did not appear\n--- screen ---\n" << screen();
  }
  // Waits up to 10 seconds until the coloured screen equals (or leaves) `text`.
  bool wait_colored(const std::string& text, bool equal) {
    for (int i = 0; i < 100; ++i) {
      if ((tmux_->colored_text() == text) == equal) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string screen() const { return tmux_->tmux("capture-pane -p"); }
  void exit_with(const std::string& answer) {
    keys("M-x");
    wait_for("Press Y or Enter to exit program.");
    keys(answer);
    wait_for("lumo-status=0");
  }

  // A mouse report in the SGR form at a cell of the pane (counted from 0),
  // passed to the pane as the terminal would send it.
  void mouse(int button, int row, int col, char final_byte = 'M') {
    const std::string report =
        "\033[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + final_byte;
    tmux_->tmux("send-keys -l " + shell_quote(report));
  }
  void click(int row, int col) {
    mouse(0, row, col, 'M');
    mouse(0, row, col, 'm');
  }
  // Whether the pane has mouse reporting on: buttons (1000) in the SGR form (1006).
  std::string mouse_flags() const { return tmux_->display("#{mouse_standard_flag}#{mouse_sgr_flag}"); }
  // Polls the pane's mouse flags until they are `flags`; false on timeout.
  bool wait_mouse_flags(const std::string& flags) const {
    for (int i = 0; i < 100; ++i) {
      if (mouse_flags() == flags) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  fs::path work_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(LumoInTmux, FollowAndExit) {
  start_in(make_library());
  wait_for("Main menu");
  wait_for("F6 to go back   F1-HELP");
  keys("a");
  wait_for("Cats purr.");
  keys("F6");
  wait_for("Previous document.");
  wait_for("<A> Cats");
  // Keys typed together with a command key are dropped as type-ahead: the
  // pattern is typed once the prompt shows.
  keys("F7");
  wait_for("Enter word(s) to find:");
  keys("z e b r a Enter");
  wait_for("Not found.");
  exit_with("y");
}

TEST_F(LumoInTmux, ShellEscape) {
  start_in(make_library());
  wait_for("Main menu");
  const std::string before = tmux_->settled_after("Down");
  keys("M-F10");
  wait_for("Type exit to return to lumo.");
  keys("exit Enter");
  EXPECT_TRUE(wait_colored(before, true)) << "the screen did not come back as it was\n" << screen();
  exit_with("Enter");
}

// Ctrl-Z under a job-control shell: the shell gets the terminal and reports
// the stopped job; fg brings back the reader's screen as it was. Ctrl-C then
// asks to exit.
TEST_F(LumoInTmux, CtrlZSuspendsAndFgRepaints) {
  const fs::path lib = make_library();
  tmux_ = std::make_unique<TmuxSession>(
      "bash --norc --noprofile -i",
      std::vector<std::string>{"SHELL=/bin/sh", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PS1=shell$ ",
                               "HOME=" + (work_ / "home").string(), "XDG_STATE_HOME=" + (work_ / "state").string(),
                               "XDG_CONFIG_HOME=" + (work_ / "config").string()},
      /*status_line=*/false);
  wait_for("shell$");
  tmux_->send_text("cd " + shell_quote(lib.string()) + " && " + shell_quote(LUMO_BINARY));
  keys("Enter");
  wait_for("Main menu");
  const std::string before = tmux_->settled_after("Down");
  keys("C-z");
  wait_for("Stopped");
  tmux_->send_text("echo shell-has-$((40+2))");
  keys("Enter");
  wait_for("shell-has-42");
  tmux_->send_text("fg");
  keys("Enter");
  EXPECT_TRUE(wait_colored(before, true)) << "the screen did not come back as it was\n" << screen();
  keys("C-c");
  wait_for("Press Y or Enter to exit program.");
  keys("y");
  tmux_->send_text("echo lumo-status=$?");
  keys("Enter");
  wait_for("lumo-status=0");
}

// A stop sent from outside gives the terminal back to a job-control shell
// that restores no modes itself: the normal screen, the cursor shown, every
// mode as `stty -g` reported it before lumo; fg brings back the screen as it
// was. A STOP cannot be caught: the shell then reads in lumo's modes, and
// fg (which continues lumo) must take the terminal again and repaint.
TEST_F(LumoInTmux, StopsFromOutsideGiveTheShellTheTerminal) {
  const fs::path lib = make_library();
  std::vector<std::string> env = environment();
  env.push_back("PS1=shell$ ");
  tmux_ = std::make_unique<TmuxSession>("/bin/sh -i", env, /*status_line=*/false);
  wait_for("shell$");
  const fs::path modes_before = work_ / "modes-before";
  tmux_->send_text("cd " + shell_quote(lib.string()) + " && stty -g >" + shell_quote(modes_before.string()) +
                   " && clear && " + shell_quote(LUMO_BINARY));
  keys("Enter");
  wait_for("Main menu");
  const std::string before = tmux_->settled_after("Down");
  const int pid = lumo_pid();
  ASSERT_GT(pid, 0);

  struct Stop {
    const char* name;
    int signal;
  };
  for (const Stop& stop : {Stop{"TSTP", SIGTSTP}, Stop{"TTIN", SIGTTIN}, Stop{"TTOU", SIGTTOU}}) {
    SCOPED_TRACE(stop.name);
    ASSERT_EQ(::kill(pid, stop.signal), 0);
    wait_for("Stopped");
    EXPECT_EQ(tmux_->display("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->display("#{cursor_flag}"), "1");
    const fs::path modes_after = work_ / (std::string("modes-after-") + stop.name);
    tmux_->send_text("stty -g >" + shell_quote(modes_after.string()) + "; clear");
    keys("Enter");
    EXPECT_EQ(written(modes_after), written(modes_before));
    tmux_->send_text("fg");
    keys("Enter");
    EXPECT_TRUE(wait_colored(before, true)) << "the screen did not come back as it was\n" << screen();
  }

  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  wait_for("Stopped");
  tmux_->send_text("fg");
  keys("C-j");  // the line discipline is still lumo's: Enter ends no line
  expect_repainted_and_reading(before);
  keys("M-x");
  wait_for("Press Y or Enter to exit program.");
  keys("y");
  tmux_->send_text("echo lumo-status=$?");
  keys("Enter");
  wait_for("lumo-status=0");
}

// Under a parent without job control lumo stays in front through a STOP; on
// the CONT it takes the terminal again, whatever was done to it meanwhile
// (here: the shell's own modes, and text over the screen), and repaints.
// While the shell escape has given the terminal back, a CONT leaves it be.
TEST_F(LumoInTmux, ContinueTakesTheTerminalAgain) {
  start_in(make_library());
  wait_for("Main menu");
  const std::string before = tmux_->settled_after("Down");
  const int pid = lumo_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  for (int i = 0; i < 100 && !stopped(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stopped(pid));
  const std::string tty = shell_quote(tmux_->display("#{pane_tty}"));
  ASSERT_EQ(std::system(("stty sane <" + tty + " && printf shell-was-here >" + tty).c_str()), 0);
  wait_for("shell-was-here");
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  expect_repainted_and_reading(before);

  keys("M-F10");
  wait_for("Type exit to return to lumo.");
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  tmux_->send_text("echo child-$((6*7))");
  keys("Enter");
  wait_for("child-42");
  keys("exit Enter");
  EXPECT_TRUE(wait_colored(before, true)) << "the screen did not come back as it was\n" << screen();
  exit_with("y");
}

// Below 80x25 only the notice shows and no key but Alt-X is acted on; once
// the terminal is large enough the screen comes back as it was. Alt-X and
// its answer still end lumo on the small terminal.
TEST_F(LumoInTmux, SmallTerminalShowsTheNoticeAndTakesOnlyAltX) {
  start_in(make_library());
  wait_for("Main menu");
  const std::string before = tmux_->settled_text();
  tmux_->tmux("resize-window -x 70 -y 20");
  wait_for("lumo needs a terminal of at least 80 x 25; this one is 70 x 20");
  EXPECT_EQ(tmux_->lines().at(9), "    lumo needs a terminal of at least 80 x 25; this one is 70 x 20") << screen();
  // The keys are read (and dropped) while the terminal is small: the resize
  // waits for them. A lone Esc last would wait for the Esc time after the
  // read, so it comes first.
  keys("Escape Down Enter F6");
  ASSERT_TRUE(tmux_->wait_until_input_read()) << "the keys were not read";
  tmux_->tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(wait_colored(before, true)) << "the screen did not come back as it was\n" << screen();
  tmux_->tmux("resize-window -x 100 -y 20");
  wait_for("this one is 100 x 20");
  keys("M-x");
  keys("y");
  wait_for("lumo-status=0");
}

// With --mouse: a click on a link mark follows it, a click on the hint
// "F6 to go back" and the right button go back, a click on an index line
// opens it, and a burst of wheel notches scrolls its whole amount. tmux's own
// mouse option is off: the reports reach lumo as the terminal sent them.
TEST_F(LumoInTmux, MouseClicksAndWheel) {
  start_in(make_library(), {}, "--mouse");
  wait_for("<B> Dogs");
  ASSERT_EQ(tmux_->tmux("show-options -gv mouse"), "off\n");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  click(3, 5);  // "  <B> Dogs"
  wait_for("Dogs bark.");
  click(24, 60);  // "F6 to go back"
  wait_for("<B> Dogs");
  click(2, 4);  // "  <A> Cats"
  wait_for("Cats purr.");
  mouse(2, 10, 10);  // the right button
  wait_for("<B> Dogs");
  keys("F3");
  wait_for("Pets");
  click(2, 6);  // "    Dogs"
  wait_for("Dogs bark.");
  keys("F2");
  wait_for("Line 1");
  const std::string notch = "\033[<65;40;12M";
  tmux_->tmux("send-keys -l " + shell_quote(notch + notch + notch + notch));
  ASSERT_TRUE(tmux_->wait_for([](const std::vector<std::string>& lines) { return lines.at(0) == "Line 13"; }))
      << "four notches are twelve lines\n"
      << screen();
  mouse(64, 12, 40);  // one notch up
  ASSERT_TRUE(tmux_->wait_for([](const std::vector<std::string>& lines) { return lines.at(0) == "Line 10"; }))
      << screen();
  exit_with("y");
}

// On a bigger terminal the click lands where the screen is shown, in its
// middle; a click in the border around it does nothing.
TEST_F(LumoInTmux, MouseClicksLandOnTheCentredScreen) {
  start_in(make_library(), {}, "--mouse");
  wait_for("<B> Dogs");
  tmux_->tmux("resize-window -x 100 -y 31");
  ASSERT_TRUE(tmux_->wait_for([](const std::vector<std::string>& lines) {
    return lines.size() > 6 && lines.at(6).find("<B> Dogs") == 12;
  })) << screen();
  click(6, 4);   // the border beside "<B> Dogs"
  click(5, 14);  // "<A> Cats", three rows down and ten columns in
  wait_for("Cats purr.");
  EXPECT_EQ(screen().find("Dogs bark."), std::string::npos) << "the click in the border was acted on";
  exit_with("y");
}

// While the notice of a terminal too small shows, a click does nothing,
// wherever the screen was.
TEST_F(LumoInTmux, MouseClickWhileTheNoticeShowsDoesNothing) {
  start_in(make_library(), {}, "--mouse");
  wait_for("<B> Dogs");
  const std::string before = tmux_->settled_text();
  tmux_->tmux("resize-window -x 70 -y 20");
  wait_for("this one is 70 x 20");
  click(3, 5);
  mouse(2, 3, 5);
  ASSERT_TRUE(tmux_->wait_until_input_read()) << "the clicks were not read";
  tmux_->tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(wait_colored(before, true)) << "a click was acted on\n" << screen();
  click(3, 5);
  wait_for("Dogs bark.");
  exit_with("y");
}

// Without --mouse the terminal's reporting stays off (its own selection
// works), and a report that arrives all the same is swallowed, never typed.
TEST_F(LumoInTmux, MouseOffByDefaultAndReportsAreNeverKeys) {
  start_in(make_library());
  wait_for("<B> Dogs");
  EXPECT_EQ(mouse_flags(), "00");
  click(3, 5);
  tmux_->tmux("send-keys -l " + shell_quote("\033[M !!\033[32;2;2M"));  // the older forms
  keys("b");
  wait_for("Dogs bark.");
  EXPECT_EQ(screen().find("Invalid key."), std::string::npos) << screen();
  exit_with("y");
}

// Reporting is switched off before the shell runs and on again after it,
// and off once lumo has ended.
TEST_F(LumoInTmux, MouseReportingOffAroundTheShellAndAfterExit) {
  start_in(make_library(), {}, "--mouse");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  keys("M-F10");
  wait_for("Type exit to return to lumo.");
  EXPECT_EQ(mouse_flags(), "00");
  keys("exit Enter");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  click(3, 5);
  wait_for("Dogs bark.");
  exit_with("y");
  EXPECT_EQ(mouse_flags(), "00");
}

// A signal that ends lumo gives the terminal back without mouse reporting.
TEST_F(LumoInTmux, MouseReportingOffAfterAFatalSignal) {
  start_in(make_library(), {}, "--mouse");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  const int pid = lumo_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  wait_for("lumo-status=143");
  EXPECT_EQ(mouse_flags(), "00");
}

// Ctrl-Z gives the shell a terminal without mouse reporting; fg takes it again.
TEST_F(LumoInTmux, MouseReportingOffWhileSuspended) {
  const fs::path lib = make_library();
  std::vector<std::string> env = environment();
  env.push_back("PS1=shell$ ");
  tmux_ = std::make_unique<TmuxSession>("bash --norc --noprofile -i", env, /*status_line=*/false);
  wait_for("shell$");
  tmux_->send_text("cd " + shell_quote(lib.string()) + " && " + shell_quote(LUMO_BINARY) + " --mouse");
  keys("Enter");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  keys("C-z");
  wait_for("Stopped");
  EXPECT_EQ(mouse_flags(), "00");
  tmux_->send_text("fg");
  keys("Enter");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  // A stop sent from outside goes through the signal handler's way.
  const int pid = lumo_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(tmux_->wait_for([](const std::vector<std::string>& lines) {
    int stopped = 0;
    for (const std::string& line : lines) stopped += line.find("Stopped") != std::string::npos;
    return stopped == 2;
  })) << screen();
  EXPECT_EQ(mouse_flags(), "00");
  tmux_->send_text("fg");
  keys("Enter");
  wait_for("<B> Dogs");
  EXPECT_TRUE(wait_mouse_flags("11")) << mouse_flags();
  click(3, 5);
  wait_for("Dogs bark.");
  keys("M-x");
  wait_for("Press Y or Enter to exit program.");
  keys("y");
  wait_for("shell$");
  EXPECT_EQ(mouse_flags(), "00");
}

TEST_F(LumoInTmux, ColorEditor) {
  const fs::path lib = make_library();
  start_in(lib);
  wait_for("Main menu");
  const std::string before = tmux_->settled_text();
  keys("M-F9");
  wait_for("Set main foreground color");
  keys("Right");
  EXPECT_TRUE(wait_colored(before, false)) << "the new colour did not appear\n" << screen();
  keys("F10");
  wait_for("Color settings saved.");
  std::ifstream colors(lib / "colors.hdx", std::ios::binary);
  char first = 0x07;
  ASSERT_TRUE(colors.get(first)) << "no colour file was written";
  EXPECT_NE(first, 0x07) << "the colour file holds the old colour";
  exit_with("y");
}

// NO_COLOR shows the screen in the monochrome attributes: the same library
// in yellow on blue shows colours without it and none with it.
TEST_F(LumoInTmux, NoColorShowsTheScreenWithoutColours) {
  for (const bool no_color : {false, true}) {
    SCOPED_TRACE(no_color ? "NO_COLOR=1" : "colours");
    const fs::path lib = make_library();
    const char yellow_on_blue[18] = {0x1E, 0, 0x70, 0, 0x07, 0, 0x00, 0, 0x07, 0, 0x07, 0, 0x07, 0, 0x70, 0, 0x07, 0};
    std::ofstream(lib / "colors.hdx", std::ios::binary).write(yellow_on_blue, sizeof yellow_on_blue);
    start_in(lib, no_color ? std::vector<std::string>{"NO_COLOR=1"} : std::vector<std::string>{});
    wait_for("Main menu");
    bool coloured = false;
    bool reverse = false;
    for (const PaneRow& row : parse_capture(tmux_->settled_text()))
      for (const PaneCell& cell : row) {
        coloured = coloured || cell.fg != -1 || cell.bg != -1;
        reverse = reverse || cell.reverse;
      }
    EXPECT_EQ(coloured, !no_color);
    if (no_color) {
      EXPECT_TRUE(reverse) << "the link cursor shows in reverse video";
    }
    exit_with("y");
    tmux_.reset();
    fs::remove_all(lib);
  }
}

// lumo.toml: resume = true starts where the last run left off; an unknown
// key is told on the standard error, which shows once the screen is left.
TEST_F(LumoInTmux, PreferencesResumeAndTellWhatIsWrong) {
  const fs::path lib = make_library();
  start_in(lib);
  wait_for("Main menu");
  keys("a");
  wait_for("Cats purr.");
  exit_with("y");
  tmux_.reset();
  fs::create_directories(work_ / "config" / "lumo");
  std::ofstream(work_ / "config" / "lumo" / "lumo.toml") << "resume = true\nbogus = 1\n";
  start_in(lib);
  wait_for("Cats purr.");
  exit_with("y");
  wait_for("lumo.toml: unknown key \"bogus\" (ignored)");
}

TEST_F(LumoInTmux, MissingConfig) {
  fs::create_directories(work_ / "empty");
  start_in(work_ / "empty");
  wait_for("vu92");
  wait_for("Missing configuration file.");
  keys("Enter");
  wait_for("lumo-status=1");
}

}  // namespace
}  // namespace lumo::test
