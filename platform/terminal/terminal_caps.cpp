#include "platform/terminal/terminal_caps.h"

#include <cstdlib>
#include <string_view>
#include <utility>

// Last: the terminfo header defines a macro for every capability name.
#include <term.h>

namespace lumo {

namespace {

// Descriptions of old terminals ask for delays, written "$<5>" or
// "$<2*/>", that the terminal library would turn into waits or padding
// bytes. Nothing modern needs them, so they are left out.
std::string without_delays(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i + 2);
      const std::string_view inside = text.substr(i + 2, close == std::string_view::npos ? 0 : close - i - 2);
      if (close != std::string_view::npos && !inside.empty() &&
          inside.find_first_not_of("0123456789.*/") == std::string_view::npos) {
        i = close;
        continue;
      }
    }
    bytes += text[i];
  }
  return bytes;
}

std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return without_delays(value);
}

int number_capability(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? 0 : value;
}

// tiparm takes a writable format on some versions of the library; the
// result lives in its static buffer until the next call, so it is copied.
std::string expand(const std::string& format, int a, int b) {
  if (format.empty()) return {};
  std::string writable = format;
  const char* result = tiparm(writable.data(), a, b);
  return result != nullptr ? std::string(result) : std::string();
}

// Each string and flag of TerminalCaps with its terminfo name.
const std::pair<std::string TerminalCaps::*, const char*> kStrings[] = {
    {&TerminalCaps::cursor_to, "cup"},
    {&TerminalCaps::plain, "sgr0"},
    {&TerminalCaps::bold_on, "bold"},
    {&TerminalCaps::dim_on, "dim"},
    {&TerminalCaps::blink_on, "blink"},
    {&TerminalCaps::reverse_on, "rev"},
    {&TerminalCaps::underline_on, "smul"},
    {&TerminalCaps::foreground, "setaf"},
    {&TerminalCaps::background, "setab"},
    {&TerminalCaps::line_drawing_on, "smacs"},
    {&TerminalCaps::line_drawing_off, "rmacs"},
    {&TerminalCaps::line_drawing_enable, "enacs"},
    {&TerminalCaps::full_screen_on, "smcup"},
    {&TerminalCaps::full_screen_off, "rmcup"},
    {&TerminalCaps::cursor_shown, "cnorm"},
    {&TerminalCaps::clear_all, "clear"},
    {&TerminalCaps::beep, "bel"},
};
const std::pair<bool TerminalCaps::*, const char*> kFlags[] = {
    {&TerminalCaps::margin_wraps, "am"},
    {&TerminalCaps::wrap_delayed, "xenl"},
    {&TerminalCaps::moves_in_style, "msgr"},
};

}  // namespace

std::string TerminalCaps::move_to(int row, int col) const { return expand(cursor_to, row, col); }

std::string TerminalCaps::with_color(const std::string& format, int color) { return expand(format, color, 0); }

std::optional<TerminalCaps> load_terminal_caps(int fd, std::string& error) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != 0) {  // 0 is the library's OK
    const char* term = std::getenv("TERM");
    error = std::string("unknown terminal type ") + (term ? term : "(TERM is not set)");
    return std::nullopt;
  }
  TerminalCaps caps;
  for (const auto& [field, name] : kStrings) caps.*field = string_capability(name);
  for (const auto& [field, name] : kFlags) caps.*field = tigetflag(name) > 0;
  if (!caps.line_drawing_on.empty()) {
    const std::string pairs = string_capability("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(pairs[i]);
      if (letter < caps.line_drawing_map.size()) caps.line_drawing_map[letter] = pairs[i + 1];
    }
  }
  caps.color_count = number_capability("colors");
  if (caps.cursor_to.empty()) {
    // A terminal that cannot place the cursor cannot show a screen.
    const char* term = std::getenv("TERM");
    error = std::string("the terminal type ") + (term ? term : "") + " cannot move the cursor";
    return std::nullopt;
  }
  return caps;
}

}  // namespace lumo
