/*
 * Runs a program inside a private tmux server and turns what its pane shows into data for tests.
 * Every request is a tmux command line run through the shell, and its captured output is the only
 * answer. The constructor starts the server and records its process id and socket path, which the
 * destructor needs for cleaning up. Plain captures become lines; captures with escape sequences go
 * through parse_capture, which carries a pen of colours and attributes from cell to cell. The
 * waiting methods repeat such captures until a condition holds or time runs out.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumo::test {

namespace {

// Returns an empty text when the pipe cannot be opened. The exit status is dropped, so callers
// notice a failed command only by its output.
std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  ::pclose(pipe);
  return out;
}

// Alive and not a zombie (an ended server may wait a while to be reaped).
bool process_running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The process name stands in parentheses and may itself hold blanks or a ')', so the search is
  // for the last one. In "12 (a) b) S 1" the state letter S is two characters after it.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Changes the pen in place, code by code, so later codes win. An empty list is a full reset, the
// same as code 0.
void apply_sgr(const std::vector<int>& codes, PaneCell& pen) {
  if (codes.empty()) {
    pen = PaneCell{};
    return;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0) {
      pen = PaneCell{};
    } else if (c == 1) {
      pen.bold = true;
    } else if (c == 2) {
      pen.dim = true;
    } else if (c == 5) {
      pen.blink = true;
    } else if (c == 7) {
      pen.reverse = true;
    } else if (c == 22) {
      // Code 22 means normal intensity and ends bold and dim together.
      pen.bold = pen.dim = false;
    } else if (c == 25) {
      pen.blink = false;
    } else if (c == 27) {
      pen.reverse = false;
    } else if (c >= 30 && c <= 37) {
      pen.fg = c - 30;
    } else if (c == 39) {
      pen.fg = -1;
    } else if (c >= 40 && c <= 47) {
      pen.bg = c - 40;
    } else if (c == 49) {
      pen.bg = -1;
    } else if (c >= 90 && c <= 97) {
      // Bright colours take numbers 8 to 15: code 91 gives 9.
      pen.fg = c - 90 + 8;
    } else if (c >= 100 && c <= 107) {
      pen.bg = c - 100 + 8;
    } else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (c == 38 ? pen.fg : pen.bg) = codes[i + 2];
      // Skips the 5 and the colour number, or they would be read as codes of their own. For
      // 38;5;208 the foreground is 208, and the 5 must not switch on blink.
      i += 2;
    }
  }
}

// The VT100 special graphics set (with curses' arrows and block) in Unicode.
char32_t dec_graphic(char32_t ch) {
  switch (ch) {
    case 'j':
      return U'\u2518';
    case 'k':
      return U'\u2510';
    case 'l':
      return U'\u250C';
    case 'm':
      return U'\u2514';
    case 'n':
      return U'\u253C';
    case 'q':
      return U'\u2500';
    case 't':
      return U'\u251C';
    case 'u':
      return U'\u2524';
    case 'v':
      return U'\u2534';
    case 'w':
      return U'\u252C';
    case 'x':
      return U'\u2502';
    case '`':
      return U'\u25C6';
    case 'a':
      return U'\u2592';
    case 'f':
      return U'\u00B0';
    case 'g':
      return U'\u00B1';
    case '~':
      return U'\u00B7';
    case ',':
      return U'\u2190';
    case '+':
      return U'\u2192';
    case '-':
      return U'\u2191';
    case '.':
      return U'\u2193';
    case '0':
      return U'\u2588';
    case 'y':
      return U'\u2264';
    case 'z':
      return U'\u2265';
    case '{':
      return U'\u03C0';
    case '}':
      return U'\u00A3';
    default:
      return ch;
  }
}

}  // namespace

std::vector<PaneRow> parse_capture(const std::string& text) {
  std::vector<PaneRow> rows(1);
  // The pen and the character set live outside the loop because both carry over from one row to
  // the next until a sequence changes them.
  PaneCell pen;
  bool line_drawing = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> codes;
      int value = 0;
      bool digits = false;
      for (; j < text.size() && text[j] != 'm'; ++j) {
        if (text[j] == ';') {
          // A missing number counts as 0, so ";1" gives 0 and 1.
          codes.push_back(digits ? value : 0);
          value = 0;
          digits = false;
        } else if (text[j] >= '0' && text[j] <= '9') {
          value = value * 10 + (text[j] - '0');
          digits = true;
        }
      }
      // Adds the number after the last semicolon. A sequence with no parameters leaves the list
      // empty, which apply_sgr takes as a reset.
      if (digits || !codes.empty()) codes.push_back(value);
      apply_sgr(codes, pen);
      i = j + 1;
      continue;
    }
    if (b == 0x1B) {  // a charset designation (ESC ( 0) or another escape
      // A charset designation is three bytes long, the last naming the set; other escapes are
      // passed over as two bytes.
      i += (i + 1 < text.size() && (text[i + 1] == '(' || text[i + 1] == ')')) ? 3 : 2;
      continue;
    }
    if (b == 0x0E || b == 0x0F) {  // shift to and from the line-drawing set
      line_drawing = b == 0x0E;
      ++i;
      continue;
    }
    // Decodes UTF-8: the lead byte gives the length and the top bits, and each following byte adds
    // six more. E2 94 80 starts as 2, becomes 0x94 and ends as 0x2500, a horizontal line.
    char32_t ch = b;
    std::size_t len = 1;
    if (b >= 0xF0)
      ch = b & 0x07, len = 4;
    else if (b >= 0xE0)
      ch = b & 0x0F, len = 3;
    else if (b >= 0xC0)
      ch = b & 0x1F, len = 2;
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) ch = ch << 6 | (text[i + k] & 0x3F);
    PaneCell cell = pen;
    cell.ch = line_drawing ? dec_graphic(ch) : ch;
    rows.back().push_back(cell);
    i += len;
  }
  // A newline at the end of the text opens one row too many. Only that one is dropped; blank rows
  // before it stay, and an empty text gives no rows.
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// A quote inside the text closes the quoted part, adds an escaped quote and opens a new part: a'b
// becomes 'a'\''b'.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

bool TmuxSession::available() { return run_command("command -v tmux >/dev/null 2>&1 && echo yes") == "yes\n"; }

TmuxSession::TmuxSession(const std::string& command, const std::vector<std::string>& environment, bool status_line) {
  static int counter = 0;
  // The process id separates test programs running at once, and the counter separates sessions
  // within one program.
  socket_ = "lumo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  if (!status_line) {
    config_ = "/tmp/" + socket_ + ".conf";
    std::ofstream(config_) << "set -g status off\n";
  }
  // Each setting is quoted for env here. The whole command is quoted once more below, because it
  // passes through two shells: the one popen starts and the one tmux starts.
  std::string env = "env";
  for (const auto& e : environment) env += " " + shell_quote(e);
  // The server itself runs in a UTF-8 locale, or capture-pane turns
  // line-drawing cells into letters.
  run_command("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f " + (config_.empty() ? "/dev/null" : config_) +
              " new-session -d -x 80 -y 25 " + shell_quote(env + " " + command) + " 2>&1");
  tmux("set-option -g escape-time 10");
  // Keeps the pane after its program ends, so the last screen can still be read.
  tmux("set-option -g remain-on-exit on");
  // Becomes 0 when tmux gives no answer; the destructor then signals no process.
  server_pid_ = std::atoi(display("#{pid}").c_str());
  socket_path_ = display("#{socket_path}");
}

// kill-server leaves the socket file, and under heavy load a server has
// been seen to outlive it: end this test's own server by its id.
TmuxSession::~TmuxSession() {
  tmux("kill-server");
  if (server_pid_ > 0) {
    // Gives the server about a second to end by itself before it is killed.
    for (int i = 0; i < 100 && process_running(server_pid_); ++i) ::usleep(10000);
    if (process_running(server_pid_)) ::kill(server_pid_, SIGKILL);
  }
  // Only an absolute path is removed, since the answer may have been empty.
  if (socket_path_.rfind("/", 0) == 0) ::unlink(socket_path_.c_str());
  if (!config_.empty()) ::unlink(config_.c_str());
}

std::string TmuxSession::tmux(const std::string& args) const {
  return run_command("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxSession::send_keys(const std::string& keys) const { tmux("send-keys " + keys); }

// With -l tmux looks up no key names, so "Enter" arrives as five letters.
void TmuxSession::send_text(const std::string& text) const { tmux("send-keys -l " + shell_quote(text)); }

std::vector<std::string> TmuxSession::lines() const {
  std::vector<std::string> out;
  std::istringstream in(tmux("capture-pane -p"));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// -N keeps trailing blanks, so coloured spaces at the end of a row become cells too.
std::vector<PaneRow> TmuxSession::cells() const { return parse_capture(tmux("capture-pane -p -e -N")); }

std::string TmuxSession::colored_text() const { return tmux("capture-pane -p -e"); }

// Settled means that two captures 200 ms apart are equal. A screen that keeps changing gives its
// latest capture after 50 rounds.
std::string TmuxSession::settled_text() const {
  std::string last = colored_text();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string now = colored_text();
    if (now == last) break;
    last = std::move(now);
  }
  return last;
}

std::string TmuxSession::settled_after(const std::string& keys) const {
  // Waits for a still screen first, or drawing left over from earlier keys would pass for the
  // answer to these.
  const std::string was = settled_text();
  send_keys(keys);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Keys that change nothing on the screen use up the full ten seconds.
  while (colored_text() == was && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return settled_text();
}

std::string TmuxSession::display(const std::string& format) const {
  std::string out = tmux("display-message -p " + shell_quote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxSession::wait_until_input_read() const {
  const std::string tty = display("#{pane_tty}");
  // O_NOCTTY keeps the pane's terminal from becoming the controlling terminal of the test.
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  bool read = false;
  for (int i = 0; i < 500 && !read; ++i) {
    int queued = -1;
    // FIONREAD reports how many bytes still wait in the input queue.
    read = ::ioctl(fd, FIONREAD, &queued) == 0 && queued == 0;
    if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  return read;
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& ok,
                           std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so the condition is tried at least once even with a zero timeout.
    if (ok(lines())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_for(
      [&](const std::vector<std::string>& rows) {
        // The text must lie within a single row; a phrase wrapped over two rows is not found.
        for (const auto& row : rows)
          if (row.find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

}  // namespace lumo::test
