// The terminal is given back on every way out of a TerminalPc (exit, fatal
// signal, crash, the shell escape) and follows resizes without a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/tmux_session.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the key printer under a shell that records the terminal modes before
// and after it and reports its exit status. TERM is one without
// back-colour-erase, so that capture-pane shows the colour of blank cells.
class KeyPrinterLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("lumo_lifecycle_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir_);
    const std::string d = dir_.string();
    const std::string script = "ulimit -c 0; stty -g > " + d +
                               "/before; " KEY_PRINTER "; echo \"EXITED $?\"; stty -g > " + d + "/after.tmp; mv " + d +
                               "/after.tmp " + d + "/after; exec sleep 60";
    tmux_ = std::make_unique<TmuxSession>(
        "sh -c " + shell_quote(script),
        std::vector<std::string>{"TERM=tmux-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SHELL=/bin/sh"});
    ASSERT_TRUE(tmux_->wait_for_text("READY"));
    ASSERT_EQ(tmux_->display("#{alternate_on}"), "1");
  }
  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The key printer's process: the only child of the pane's shell.
  pid_t printer_pid() const {
    const std::string shell = tmux_->display("#{pane_pid}");
    std::istringstream children(read_file("/proc/" + shell + "/task/" + shell + "/children"));
    pid_t pid = 0;
    children >> pid;
    return pid;
  }

  // After the key printer ended: normal screen, modes as before, status shown.
  void expect_terminal_given_back(const std::string& status) {
    EXPECT_TRUE(tmux_->wait_for_text("EXITED " + status)) << tmux_->tmux("capture-pane -p");
    EXPECT_EQ(tmux_->display("#{alternate_on}"), "0");
    for (int i = 0; i < 1000 && !fs::exists(dir_ / "after"); ++i) ::usleep(10000);
    EXPECT_EQ(read_file(dir_ / "after"), read_file(dir_ / "before"));
  }

  void send_and_wait(const std::string& key, int count, const std::string& code) {
    tmux_->send_keys(key);
    EXPECT_TRUE(tmux_->wait_for_text("LAST " + std::to_string(count) + " " + code)) << tmux_->tmux("capture-pane -p");
  }

  fs::path dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

// Every fatal signal, sent from outside: the terminal comes back and the
// process still ends by that signal.
class FatalSignal : public KeyPrinterLifecycle, public testing::WithParamInterface<int> {};

TEST_P(FatalSignal, GivesTerminalBack) {
  const pid_t pid = printer_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  expect_terminal_given_back(std::to_string(128 + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE),
                         [](const testing::TestParamInfo<int>& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

TEST_F(KeyPrinterLifecycle, CrashGivesTerminalBackAndKeepsTheSignal) {
  tmux_->send_keys("C-F12");
  expect_terminal_given_back(std::to_string(128 + SIGABRT));
}

TEST_F(KeyPrinterLifecycle, ExitGivesTerminalBackThenWritesTheReport) {
  tmux_->send_keys("F12");
  expect_terminal_given_back("0");
  EXPECT_TRUE(tmux_->wait_for_text("KEY PRINTER DONE"));
}

TEST_F(KeyPrinterLifecycle, ShellEscapeGivesTerminalToTheShellAndTakesItBack) {
  send_and_wait("a", 1, "061");
  tmux_->send_keys("F11");
  ASSERT_TRUE(tmux_->wait_for_text("SHELL ESCAPE BANNER"));
  EXPECT_EQ(tmux_->display("#{alternate_on}"), "0");
  // The banner stands on a cleared screen, at its top.
  EXPECT_EQ(tmux_->lines().at(0), "SHELL ESCAPE BANNER");
  tmux_->send_text("echo shell-$((40+2))");
  tmux_->send_keys("Enter");
  EXPECT_TRUE(tmux_->wait_for_text("shell-42"));
  tmux_->send_text("exit 7");
  tmux_->send_keys("Enter");
  EXPECT_TRUE(tmux_->wait_for_text("SHELL 7"));
  EXPECT_EQ(tmux_->display("#{alternate_on}"), "1");
  const auto rows = tmux_->lines();
  EXPECT_EQ(rows.at(1), "1 061");  // the reader's screen is back as it was
  send_and_wait("b", 3, "062");
}

TEST_F(KeyPrinterLifecycle, ResizeRepaintsWithoutAKey) {
  send_and_wait("S-F12", 1, "188");  // border colour 1: blue
  tmux_->tmux("resize-window -x 100 -y 30");
  const auto wide = [&] {
    const auto cells = tmux_->cells();
    return cells.size() >= 30 && cells[0].size() >= 100 && cells[0][90].bg == 4 && cells[28][10].bg == 4;
  };
  bool painted = false;
  for (int i = 0; i < 1000 && !(painted = wide()); ++i) ::usleep(10000);
  EXPECT_TRUE(painted) << "the area outside 80x25 does not show the border colour";
  EXPECT_EQ(tmux_->lines().at(2), std::string(10, ' ') + "LAST 1 188") << "the screen in the middle of 100 x 30";
  // Smaller than 80x25: the notice alone, and keys are dropped until the
  // terminal is large enough again; then the screen is back as it was.
  tmux_->tmux("resize-window -x 70 -y 20");
  EXPECT_TRUE(tmux_->wait_for([](const std::vector<std::string>& rows) {
    return rows.size() == 20 && rows[9] == "    lumo needs a terminal of at least 80 x 25; this one is 70 x 20";
  })) << tmux_->tmux("capture-pane -p");
  tmux_->send_keys("x");
  ASSERT_TRUE(tmux_->wait_until_input_read()) << "the x was not read";
  tmux_->tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(tmux_->wait_for_text("LAST 1 188")) << tmux_->tmux("capture-pane -p");
  send_and_wait("y", 2, "079");
  EXPECT_EQ(tmux_->lines().at(2), "2 079") << "the x typed on the small terminal was dropped";
}

// xterm's meta-sends-escape is switched on for Alt+key and off again at exit.
TEST(MetaSendsEscape, OnWhileRunningOffAtExit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const fs::path out = fs::temp_directory_path() / ("lumo_meta_" + std::to_string(::getpid()));
  // The key printer starts only after Enter, once the output is recorded.
  TmuxSession tmux("sh -c " + shell_quote("read go; " KEY_PRINTER "; echo EXITED $?; exec sleep 60"),
                   {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  tmux.tmux("pipe-pane -o " + shell_quote("cat > " + out.string()));
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("READY"));
  tmux.send_keys("F12");
  ASSERT_TRUE(tmux.wait_for_text("EXITED 0"));
  tmux.tmux("pipe-pane");
  std::string bytes;
  for (int i = 0; i < 500 && (bytes = read_file(out)).find("\033[?1036l") == std::string::npos; ++i) ::usleep(10000);
  fs::remove(out);
  const auto on = bytes.find("\033[?1036h");
  const auto off = bytes.rfind("\033[?1036l");
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(on, off);
}

// The screen is brought up to date by sending the cells that changed, not
// by repainting it.
TEST_F(KeyPrinterLifecycle, OnlyChangedCellsAreSent) {
  send_and_wait("a", 1, "061");
  const fs::path out = dir_ / "output";
  tmux_->tmux("pipe-pane -o " + shell_quote("cat > " + out.string()));
  send_and_wait("b", 2, "062");
  send_and_wait("c", 3, "063");
  tmux_->tmux("pipe-pane");
  for (int i = 0; i < 100 && fs::file_size(out) == 0; ++i) ::usleep(10000);
  const auto bytes = fs::file_size(out);
  EXPECT_GT(bytes, 0u);
  EXPECT_LT(bytes, 200u) << "two keys changed a few cells, yet " << bytes << " bytes were sent";
}

// Keys typed ahead are seen by key_waiting and taken one at a time by
// read_waiting_byte: the character, 0 for a key without one.
TEST_F(KeyPrinterLifecycle, TypedAheadKeysAreReadAsWaitingBytes) {
  send_and_wait("S-F11", 1, "187");
  tmux_->send_keys("a F1 M-x b Escape");
  EXPECT_TRUE(tmux_->wait_for_text("DRAINED 061 000 000 062 01B")) << tmux_->tmux("capture-pane -p");
  send_and_wait("z", 2, "07A");
}

}  // namespace
}  // namespace lumo::test
