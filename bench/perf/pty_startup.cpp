// perf_pty_startup: how long a full-screen program takes to show its first
// screen and quit, through a pseudo-terminal of 80x25.
//
//   perf_pty_startup [--runs N] [--dir D] --expect TEXT [--send KEYS --expect TEXT]...
//                    [--send KEYS] -- PROGRAM ARGS...
//
// Each run starts the program on a new pseudo-terminal, waits until its output
// holds the first expected text, sends the keys that follow (C escapes: \e,
// \r, \n, \xHH), waits for the next text, and so on; after the last keys it
// waits for the program to end. Prints the median and the quartiles of the
// time to the first expected text and of the whole run, in milliseconds:
//
//   first_screen_ms median q1 q3
//   total_ms median q1 q3
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  std::string expect;  // text to wait for, or empty
  std::string send;    // keys to send after it, or empty
};

std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'e') out += '\x1b';
    else if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Reads what the program writes until `text` has appeared (after `from`) or
// the program ends; false on a time-out or the end of the output.
bool wait_for(int fd, std::string& seen, std::size_t& from, const std::string& text, int timeout_ms) {
  const auto t0 = Clock::now();
  for (;;) {
    const std::size_t at = seen.find(text, from);
    if (at != std::string::npos) {
      from = at + text.size();
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    const int left = timeout_ms - static_cast<int>(ms_since(t0));
    if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
  }
}

// Drains the output until the program has closed the terminal, then reaps it.
int finish(int fd, pid_t pid, int timeout_ms) {
  const auto t0 = Clock::now();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int left = timeout_ms - static_cast<int>(ms_since(t0));
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (::poll(&p, 1, left) < 0) break;
    char buf[65536];
    if (::read(fd, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

struct Run {
  double first = 0;
  double total = 0;
  bool ok = false;
};

Run run_once(const std::vector<Step>& steps, char** argv, const char* dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int fd = -1;
  const auto t0 = Clock::now();
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    if (dir != nullptr && chdir(dir) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  Run r;
  std::string seen;
  std::size_t from = 0;
  bool ok = true;
  for (std::size_t i = 0; i < steps.size() && ok; ++i) {
    if (!steps[i].expect.empty()) ok = wait_for(fd, seen, from, steps[i].expect, 10000);
    if (i == 0) r.first = ms_since(t0);
    if (ok && !steps[i].send.empty())
      ok = ::write(fd, steps[i].send.data(), steps[i].send.size()) == static_cast<ssize_t>(steps[i].send.size());
  }
  const int status = finish(fd, pid, ok ? 10000 : 0);
  r.total = ms_since(t0);
  ::close(fd);
  r.ok = ok && WIFEXITED(status);
  if (!ok) std::fprintf(stderr, "perf_pty_startup: expected text not seen; output was:\n%s\n", seen.c_str());
  return r;
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

int usage() {
  std::fputs("usage: perf_pty_startup [--runs N] [--dir D] --expect TEXT [--send KEYS]... -- PROGRAM ARGS...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 30;
  const char* dir = nullptr;
  std::vector<Step> steps;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--runs") runs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--dir") dir = argv[i];
    else if (a == "--expect") steps.push_back({v, ""});
    else if (a == "--send" && !steps.empty()) steps.back().send += unescape(v);
    else return usage();
  }
  if (i + 1 >= argc || steps.empty()) return usage();
  std::vector<double> first, total;
  for (int k = 0; k < runs; ++k) {
    const Run r = run_once(steps, argv + i + 1, dir);
    if (!r.ok) return 1;
    first.push_back(r.first);
    total.push_back(r.total);
  }
  std::printf("first_screen_ms %.3f %.3f %.3f\n", quantile(first, 0.5), quantile(first, 0.25), quantile(first, 0.75));
  std::printf("total_ms %.3f %.3f %.3f\n", quantile(total, 0.5), quantile(total, 0.25), quantile(total, 0.75));
  return 0;
}
