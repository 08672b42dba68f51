#include "import/man_renderer.h"

#include <chrono>

#include "hdx/cp437.h"
#include "hdx/cp437_fold.h"
#include "import/man_child.h"

namespace hdx {
namespace {

constexpr auto kTimeAllowed = std::chrono::seconds(120);  // a formatter that hangs on a page

// The SGR parameters of "\e[...m": 1 bold on, 4 underline on, 0, 22, 24 off.
void apply_sgr(std::string_view params, bool& bold, bool& underline) {
  if (params.empty()) params = "0";
  std::size_t i = 0;
  while (i <= params.size()) {
    int n = 0;
    while (i < params.size() && params[i] >= '0' && params[i] <= '9') n = n * 10 + (params[i++] - '0');
    if (n == 0) bold = underline = false;
    if (n == 1) bold = true;
    if (n == 4) underline = true;
    if (n == 22) bold = false;
    if (n == 24) underline = false;
    ++i;  // the ';'
  }
}

void finish(ManLine& line) {
  while (!line.empty() && line.back().c == U' ') line.pop_back();
  line.shrink_to_fit();  // held until every page is rendered: no room to spare
}

}  // namespace

ManRendering read_rendering(std::string_view s) {
  ManRendering r;
  ManLine line;
  bool bold = false, underline = false;  // from SGR sequences
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      finish(line);
      r.lines.push_back(std::move(line));
      line.clear();
      ++i;
      continue;
    }
    if (b == '\b') {
      // Overstrike: the next character is struck over the last cell.
      ++i;
      if (i >= s.size() || s[i] == '\n' || line.empty()) continue;
      const long d = decode_utf8_at(s, i);
      ManCell& cell = line.back();
      if (d < 0) {
        ++r.malformed;
      } else if (d == U'_') {
        cell.highlight = true;  // struck under: underlined
      } else {
        cell.c = char32_t(d);  // "_\bc" underlines c, "c\bc" makes it bold
        cell.highlight = true;
      }
      continue;
    }
    if (b == 0x1B) {
      ++i;
      if (i < s.size() && s[i] == '[') {
        const std::size_t start = ++i;
        while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) < 0x40) ++i;
        if (i < s.size() && s[i] == 'm') apply_sgr(s.substr(start, i - start), bold, underline);
        if (i < s.size()) ++i;  // the final byte
      }
      continue;
    }
    if (b == '\t') {
      do line.push_back({U' ', 0});
      while (line.size() % 8 != 0);
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {  // other control characters show nothing
      ++i;
      continue;
    }
    const long c = decode_utf8_at(s, i);
    if (c < 0) {
      ++r.malformed;
      line.push_back({U'?', char32_t(bold || underline)});
    } else {
      line.push_back({char32_t(c), char32_t(bold || underline)});
    }
  }
  finish(line);
  if (!line.empty()) r.lines.push_back(std::move(line));
  while (!r.lines.empty() && r.lines.back().empty()) r.lines.pop_back();
  r.lines.shrink_to_fit();
  return r;
}

std::string plain_text(const ManLine& line) {
  std::string out;
  out.reserve(line.size());
  for (const ManCell& c : line) append_utf8(out, c.c);
  return out;
}

std::vector<std::string> formatter_command(const std::string& file) { return {"man", "-l", file}; }

std::map<std::string, std::string> formatter_environment(int width) {
  return {
      {"MANWIDTH", std::to_string(width)},
      {"MAN_KEEP_FORMATTING", "1"},  // bold and underline even into a pipe
      {"GROFF_NO_SGR", "1"},         // as overstrikes
      {"LC_ALL", "C.UTF-8"},         // UTF-8 out, whatever the user's locale
      {"MANOPT", ""},                // the user's options for man would change the output
      {"MANROFFOPT", ""},
  };
}

RenderResult render_man_page(const std::string& file, int width) {
  RenderResult result;
  const ChildResult r = run_child(formatter_command(file), formatter_environment(width), kTimeAllowed);
  auto first_line = [](const std::string& text) {
    const auto nl = text.find('\n');
    return text.substr(0, nl);
  };
  if (!r.started) {
    result.error = r.error;
  } else if (r.timed_out) {
    result.error = "the formatter took longer than " + std::to_string(kTimeAllowed.count()) + " seconds";
  } else if (r.exit_status != 0) {
    result.error = "the formatter failed (exit status " + std::to_string(r.exit_status) + ")";
    if (!r.err.empty()) result.error += ": " + first_line(r.err);
  } else {
    ManRendering page = read_rendering(r.out);
    if (page.lines.empty()) {
      result.error = "the formatter printed nothing";
      if (!r.err.empty()) result.error += ": " + first_line(r.err);
    } else {
      result.page = std::move(page);
    }
  }
  return result;
}

}  // namespace hdx
