/*
 * Checks the search for executables, the two clocks and the child shell against real files, real
 * time and real processes. Both fixture names are aliases of one scratch directory class, which
 * the tests fill with small sh scripts; the shell tests point SHELL at such a script and compare
 * the status that comes back. SHELL outlives a test within the process, so each shell test sets or
 * unsets it before its call.
 */
#include "platform/terminal/system_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/executable_path.h"
#include "platform/terminal/child_shell.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class ScratchDir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumo_terminal_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string script(const std::string& name, const std::string& body, bool executable = true) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // its mode is set and it is run.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), executable ? 0755 : 0644);
    return p.string();
  }
  fs::path dir_;
};

using PrinterSpooler = ScratchDir;

TEST_F(PrinterSpooler, FoundOnlyAsAnExecutableFileOnThePath) {
  const std::string dir = dir_.string();
  EXPECT_FALSE(executable_on_path("lp", dir));
  script("lp", "exit 0", false);
  EXPECT_FALSE(executable_on_path("lp", "/nonexistent:" + dir));
  fs::remove(dir_ / "lp");
  // A directory normally has execute permission too, so a check of the mode bits alone would
  // accept it.
  fs::create_directory(dir_ / "lp");
  EXPECT_FALSE(executable_on_path("lp", dir));
  fs::remove(dir_ / "lp");
  script("lp", "exit 0");
  // The empty entry between the two colons must not end the search.
  EXPECT_TRUE(executable_on_path("lp", "/nonexistent::" + dir));
}

TEST(Clock, TimeOfDayIsWithinADay) {
  const std::uint32_t t = local_hundredths_since_midnight();
  // 24 * 60 * 60 * 100 = 8640000, so 8639999 is the last valid value.
  EXPECT_LT(t, 8640000u);
  const auto a = monotonic_millis();
  ::usleep(20000);
  // Only a lower bound, since a busy machine may sleep longer.
  EXPECT_GE(monotonic_millis() - a, 20);
}

using ChildShell = ScratchDir;

// $SHELL runs with no arguments but its name, and its status comes back.
TEST_F(ChildShell, RunsShellAndReturnsItsStatus) {
  const std::string out = (dir_ / "args").string();
  const std::string shell = script("myshell", "echo \"$# $0\" > " + out + "\nexit 3");
  ::setenv("SHELL", shell.c_str(), 1);
  EXPECT_EQ(run_child_shell(), 3);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "0 " + shell);
}

TEST_F(ChildShell, ShellThatCannotStartGivesMinusOne) {
  ::setenv("SHELL", (dir_ / "missing").c_str(), 1);
  // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
  EXPECT_EQ(run_child_shell(), -1);
  ::setenv("SHELL", script("noexec", "exit 0", false).c_str(), 1);
  EXPECT_EQ(run_child_shell(), -1);
}

TEST_F(ChildShell, KilledShellGivesSignalStatusAndDefaultSignals) {
  // The parent ignores INT while the child runs; the child must not inherit that.
  ::setenv("SHELL", script("killed", "kill -INT $$\nexit 0").c_str(), 1);
  // With SIGINT still ignored the script would go on to exit 0; killed by it, the status is 128 +
  // 2 = 130.
  EXPECT_EQ(run_child_shell(), 128 + SIGINT);
}

TEST_F(ChildShell, WithoutShellVariableRunsBinSh) {
  ::unsetenv("SHELL");
  // /bin/sh with its standard input at end of file ends at once.
  const int saved = ::dup(0);
  const int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, 0);
  // The status is checked only after descriptor 0 is restored, so later tests get their usual
  // input back.
  const int status = run_child_shell();
  ::dup2(saved, 0);
  ::close(null);
  ::close(saved);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace lumo
