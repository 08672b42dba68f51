/*
 * Starts a program with posix_spawn, sends its output to two files in the folder, and polls for
 * its end until a guard time runs out. Files take the output instead of pipes, so the child cannot
 * block on a full pipe while the parent only waits. Once the child is reaped, the files are read
 * into the result and removed; two runs at once in one folder would share them.
 */
#include "tests/hostile/process_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace lumo::testing {

namespace {

namespace fs = std::filesystem;

// Far beyond what any of these runs takes; only a hang reaches it.
constexpr int kGuardTenthsOfASecond = 300;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const fs::path& folder, int stdin_fd) {
  const fs::path out = folder / ".run-stdout", err = folder / ".run-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added, so the folder must be an absolute path: the
  // two output paths are opened after this change of folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  ProcessResult result;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int wait_status = 0;
  // 300 sleeps of 0.1 s give about 30 s. The child is polled before the guard is checked, so one
  // that ends during the last sleep does not count as hung.
  for (int tenth = 0;; ++tenth) {
    if (::waitpid(pid, &wait_status, WNOHANG) == pid) break;
    if (tenth == kGuardTenthsOfASecond) {
      result.hung = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wait_status, 0);
      break;
    }
    ::usleep(100000);
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = slurp(out);
  result.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return result;
}

}  // namespace lumo::testing
