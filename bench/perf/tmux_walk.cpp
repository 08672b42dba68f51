// perf_tmux_walk: a full-screen program in tmux at 80x25, driven key by key,
// each key's screen awaited, timed from the program's side.
//
//   perf_tmux_walk [--dir D] [--step LABEL:KEY:COUNT[:TEXT]]... [--quit KEY]... -- PROGRAM ARGS...
//
// Keys are tmux key names (End, Home, PPage, G, M-x). For each step the key
// is sent COUNT times through one tmux control-mode client (no process per
// key); after each key the helper waits until the program has taken it and
// is blocked again waiting for terminal input with nothing left to read: its
// screen has been written. TEXT, when given, must then be on the screen.
// Prints, in milliseconds summed over the step's keys:
//
//   first_screen <wall> <cpu>       from the pane's start to the first wait
//   LABEL <wall> <cpu> ok|missing   from the key being taken to the next wait
//   peak_kb <VmHWM>
//
// <wall> starts when the program is seen to have read the key (its read
// count moves), so tmux's own handling of the key is not counted; <cpu> is
// the program's run time from /proc/PID/schedstat.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One tmux control-mode client: commands in, one reply block per command out.
class Control {
 public:
  explicit Control(const std::string& socket) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execlp("tmux", "tmux", "-L", socket.c_str(), "-C", "attach", "-t", "perf", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = fdopen(from_child[0], "r");
    reader_ = std::thread([this] { read_replies(); });
    reply();  // the attach itself answers with a block
  }
  ~Control() {
    close(in_);
    reader_.join();
    fclose(out_);
    waitpid(pid_, nullptr, 0);
  }

  std::string command(const std::string& line) {
    const std::string l = line + "\n";
    if (write(in_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) std::exit(1);
    return reply();
  }

 private:
  std::string reply() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !replies_.empty() || closed_; });
    if (replies_.empty()) return {};
    std::string r = std::move(replies_.front());
    replies_.pop_front();
    return r;
  }

  void read_replies() {
    char* line = nullptr;
    std::size_t cap = 0;
    std::string block;
    bool in_block = false;
    while (getline(&line, &cap, out_) > 0) {
      const std::string l(line);
      if (l.rfind("%begin", 0) == 0) {
        in_block = true;
        block.clear();
      } else if (in_block && (l.rfind("%end", 0) == 0 || l.rfind("%error", 0) == 0)) {
        in_block = false;
        std::lock_guard lock(mutex_);
        replies_.push_back(block);
        ready_.notify_all();
      } else if (in_block) {
        block += l;
      }
    }
    free(line);
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  pid_t pid_ = -1;
  int in_ = -1;
  FILE* out_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> replies_;
  bool closed_ = false;
};

// What /proc tells about the program in the pane.
class Program {
 public:
  Program(pid_t pid, const std::string& tty) : pid_(pid), proc_("/proc/" + std::to_string(pid)) {
    tty_ = open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~Program() {
    if (tty_ >= 0) close(tty_);
  }

  long reads() const {
    const std::string io = read_file(proc_ + "/io");
    const auto at = io.find("syscr:");
    return at == std::string::npos ? -1 : std::atol(io.c_str() + at + 6);
  }
  double cpu_ms() const { return std::atof(read_file(proc_ + "/schedstat").c_str()) / 1e6; }
  std::string comm() const {
    std::string c = read_file(proc_ + "/comm");
    while (!c.empty() && c.back() == '\n') c.pop_back();
    return c;
  }
  long peak_kb() const {
    const std::string st = read_file(proc_ + "/status");
    const auto at = st.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(st.c_str() + at + 6);
  }
  bool gone() const {
    const std::string st = read_file(proc_ + "/stat");
    const auto close_paren = st.rfind(')');
    return st.empty() || close_paren == std::string::npos || st[close_paren + 2] == 'Z';
  }

  // Blocked in a wait for terminal input that has no end, nothing queued.
  bool waiting_for_key() const {
    const std::string st = read_file(proc_ + "/stat");
    const auto close_paren = st.rfind(')');
    if (close_paren == std::string::npos || st[close_paren + 2] != 'S') return false;
    std::istringstream sc(read_file(proc_ + "/syscall"));
    long nr = -1;
    std::vector<unsigned long long> a(6);
    std::string word;
    if (!(sc >> nr)) return false;
    for (auto& x : a) {
      sc >> word;
      x = std::strtoull(word.c_str(), nullptr, 16);
    }
    bool waiting = false;
    switch (nr) {
      case 0:  // read from a terminal
        waiting = is_tty_fd(static_cast<int>(a[0]));
        break;
      case 7:  // poll without a time-out
        waiting = static_cast<int>(a[2]) < 0;
        break;
      case 23:   // select
      case 270:  // pselect6
        waiting = a[4] == 0;
        break;
      case 271:  // ppoll
        waiting = a[2] == 0;
        break;
      default:
        break;
    }
    if (!waiting) return false;
    int queued = 0;
    return tty_ < 0 || (ioctl(tty_, TIOCINQ, &queued) == 0 && queued == 0);
  }

 private:
  bool is_tty_fd(int fd) const {
    char target[256] = {};
    const std::string link = proc_ + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && (std::strncmp(target, "/dev/pts/", 9) == 0 || std::strncmp(target, "/dev/tty", 8) == 0);
  }

  pid_t pid_;
  std::string proc_;
  int tty_ = -1;
};

struct Step {
  std::string label;
  std::string key;
  int count = 1;
  std::string expect;
};

Step parse_step(const std::string& s) {
  Step st;
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const auto colon = s.find(':', from);
    parts.push_back(s.substr(from, colon - from));
    if (colon == std::string::npos) {
      from = s.size();
      break;
    }
    from = colon + 1;
  }
  if (parts.size() < 3) {
    std::fprintf(stderr, "perf_tmux_walk: bad step %s\n", s.c_str());
    std::exit(2);
  }
  st.label = parts[0];
  st.key = parts[1];
  st.count = std::max(1, std::atoi(parts[2].c_str()));
  if (from < s.size()) st.expect = s.substr(from);
  return st;
}

void tmux(const std::string& socket, const std::string& args) {
  const std::string cmd = "tmux -L " + socket + " -f /dev/null " + args + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "perf_tmux_walk: failed: %s\n", cmd.c_str());
    std::exit(1);
  }
}

// Waits until the program has taken a key (when `taken_after` >= 0: its
// read count has moved past it) and waits for the next; returns the time the
// key was seen taken.
Clock::time_point await_screen(const Program& p, long taken_after, Clock::time_point sent) {
  Clock::time_point taken = sent;
  if (taken_after >= 0) {
    while (p.reads() == taken_after) {
      if (ms_between(sent, Clock::now()) > 60000) break;
    }
    taken = Clock::now();
  }
  while (!p.waiting_for_key()) {
    if (ms_between(sent, Clock::now()) > 120000) {
      std::fputs("perf_tmux_walk: the program never waited for a key\n", stderr);
      break;
    }
  }
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  std::vector<Step> steps;
  std::vector<std::string> quit;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (i + 1 >= argc) return 2;
    const std::string v = argv[++i];
    if (a == "--dir")
      dir = v;
    else if (a == "--step")
      steps.push_back(parse_step(v));
    else if (a == "--quit")
      quit.push_back(v);
    else
      return 2;
  }
  if (i + 1 >= argc) {
    std::fputs(
        "usage: perf_tmux_walk [--dir D] [--step LABEL:KEY:COUNT[:TEXT]]... [--quit KEY]... -- PROGRAM ARGS...\n",
        stderr);
    return 2;
  }
  std::string command = "cd " + shell_quote(dir) + " && exec";
  for (int k = i + 1; k < argc; ++k) {
    command += ' ';
    command += shell_quote(argv[k]);
  }
  std::string program = argv[i + 1];
  program = program.substr(program.rfind('/') + 1).substr(0, 15);

  const std::string socket = "lumo-perf-" + std::to_string(getpid());
  tmux(socket, "new-session -d -s perf -x 80 -y 25 'exec sleep 1000000'");
  tmux(socket, "set -g window-size manual");
  tmux(socket, "set -g remain-on-exit on");
  tmux(socket, "set -g status off");
  tmux(socket, "resize-window -t perf -x 80 -y 25");
  {
    Control ctl(socket);
    const auto t0 = Clock::now();
    ctl.command("respawn-pane -k -t perf " + shell_quote(command));
    std::istringstream info(ctl.command("display -p -t perf '#{pane_pid} #{pane_tty} #{pane_width}x#{pane_height}'"));
    pid_t pid = 0;
    std::string tty, size;
    info >> pid >> tty >> size;
    Program p(pid, tty);
    while (p.comm() != program && !p.gone()) {
    }
    await_screen(p, -1, t0);
    const auto t1 = Clock::now();
    std::printf("first_screen %.3f %.3f %s\n", ms_between(t0, t1), p.cpu_ms(), size.c_str());

    for (const Step& st : steps) {
      double wall = 0;
      double cpu = 0;
      for (int k = 0; k < st.count; ++k) {
        const long before = p.reads();
        const double cpu0 = p.cpu_ms();
        const auto sent = Clock::now();
        ctl.command("send-keys -t perf " + st.key);
        const auto taken = await_screen(p, before, sent);
        wall += ms_between(taken, Clock::now());
        cpu += p.cpu_ms() - cpu0;
      }
      bool ok = true;
      // tmux may still be taking in the screen the program has written.
      if (!st.expect.empty()) {
        ok = false;
        for (int tries = 0; tries < 100 && !ok; ++tries) {
          ok = ctl.command("capture-pane -p -t perf").find(st.expect) != std::string::npos;
          if (!ok) usleep(10000);
        }
      }
      std::printf("%s %.3f %.3f %s\n", st.label.c_str(), wall, cpu, ok ? "ok" : "missing");
      std::fflush(stdout);
    }
    std::printf("peak_kb %ld\n", p.peak_kb());
    for (const std::string& key : quit) {
      const long before = p.reads();
      ctl.command("send-keys -t perf " + key);
      const auto sent = Clock::now();
      while (p.reads() == before && !p.gone() && ms_between(sent, Clock::now()) < 5000) {
      }
      while (!p.gone() && !p.waiting_for_key() && ms_between(sent, Clock::now()) < 5000) {
      }
    }
    const auto sent = Clock::now();
    while (!p.gone() && ms_between(sent, Clock::now()) < 5000) usleep(1000);
    // The figures are taken; a program that did not take the quit keys is
    // told so and ended, so that the next walk starts clean.
    if (!p.gone()) {
      std::fprintf(stderr, "perf_tmux_walk: %s did not quit; ended it\n", program.c_str());
      kill(pid, SIGKILL);
    }
  }
  tmux(socket, "kill-server");
  return 0;
}
