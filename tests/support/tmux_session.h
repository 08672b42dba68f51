// A private tmux server for end-to-end tests: one fixed 80x25 window, its
// own socket, a UTF-8 locale, a low escape-time. The screen is read back with
// capture-pane, and waits poll it with a timeout instead of sleeping.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumo::test {

// One cell as capture-pane -e shows it; colours are 0-255, -1 the default.
struct PaneCell {
  char32_t ch = U' ';
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool reverse = false;
};
using PaneRow = std::vector<PaneCell>;

// Parses capture-pane -p -e output (UTF-8 text with SGR sequences).
std::vector<PaneRow> parse_capture(const std::string& text);

class TmuxSession {
 public:
  static bool available();

  // Starts `command` in a new session with these environment settings.
  // Without the status line the pane takes all 25 rows of the window.
  TmuxSession(const std::string& command, const std::vector<std::string>& environment, bool status_line = true);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string tmux(const std::string& args) const;  // runs a tmux command, returns its output
  void send_keys(const std::string& keys) const;    // tmux key names, separated by blanks
  void send_text(const std::string& text) const;    // literal text
  std::vector<std::string> lines() const;           // the pane's text, one string a row
  std::vector<PaneRow> cells() const;               // with attributes
  std::string colored_text() const;                 // capture-pane -p -e: the text and its SGR sequences
  // The coloured text once it has stopped changing (polled for up to 10 seconds).
  std::string settled_text() const;
  // Sends keys once the screen has settled and returns the coloured text
  // once it has changed and settled again: a program slow to answer (a
  // loaded machine) is waited for, never caught before it has read the keys.
  std::string settled_after(const std::string& keys) const;
  std::string display(const std::string& format) const;
  // Polls until the program in the pane has read every byte sent to it (the
  // terminal's input queue is empty), so that what comes next (a resize)
  // cannot overtake the keys; false after 10 seconds.
  bool wait_until_input_read() const;

  // Polls the pane until `ok` holds for its lines; false on timeout.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ok,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string socket_;
  std::string config_;  // the server's configuration file; empty for none
  int server_pid_ = 0;
  std::string socket_path_;
};

std::string shell_quote(const std::string& s);

}  // namespace lumo::test
