// Renders a manual page with the system's own formatter and reads what it
// prints: lines of character cells, each bold or underlined or neither.
//
// The formatter (`man -l FILE` at 78 columns, its formatting kept) marks
// bold and underline by overstriking, as a printer would:
//
//   "N\bNA\bAM\bME\bE"   bold NAME       (a character struck twice)
//   "_\bf_\bi_\bl_\be"   underlined file (an underscore struck under it)
//
// and, when asked, by SGR sequences ("\e[1m" bold, "\e[4m" underline,
// "\e[0m" off), which the reader of the output understands as well.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hdx {

// Four bytes a cell: the pages of a machine are some 100 million cells.
struct ManCell {
  char32_t c : 31 = U' ';
  char32_t highlight : 1 = 0;  // bold or underlined in the rendering
};
using ManLine = std::vector<ManCell>;

struct ManRendering {
  std::vector<ManLine> lines;  // trailing blanks and blank lines at the end removed
  std::size_t malformed = 0;   // bytes that were not UTF-8, shown as "?"
};

// Reads the formatter's output.
ManRendering read_rendering(std::string_view output);

// The plain text of a line, as UTF-8.
std::string plain_text(const ManLine& line);

struct RenderResult {
  std::optional<ManRendering> page;  // none: the page failed, `error` says how
  std::string error;
};

// Renders one page file at `width` columns through `man -l`.
RenderResult render_man_page(const std::string& file, int width);

// The formatter's command for one page, as an argument vector (for the
// benchmark that times the formatter alone).
std::vector<std::string> formatter_command(const std::string& file);
// The environment changes the formatter runs with.
std::map<std::string, std::string> formatter_environment(int width);

}  // namespace hdx
