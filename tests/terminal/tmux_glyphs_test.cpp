// All 256 glyphs in every attribute, painted by a TerminalPc in a real
// terminal (tmux) under each TERM, read back with capture-pane and compared
// with the code page and the PC colours.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "platform/terminal/cp437_glyphs.h"
#include "tests/support/tmux_session.h"

namespace lumo::test {
namespace {

constexpr int kAttributesPerPage = 6;  // as the glyph painter lays them out
constexpr int kPages = (256 + kAttributesPerPage - 1) / kAttributesPerPage;

enum class Shows { kSixteenColors, kEightColors, kMonochrome };

struct GlyphRun {
  const char* term;
  const char* locale;
  Shows shows;
};

void PrintTo(const GlyphRun& r, std::ostream* os) { *os << r.term << " " << r.locale; }

// PC colour number -> ANSI colour number (black red green yellow blue
// magenta cyan white).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What tmux shows for a curses line-drawing cell, for the forms whose
// picture is unambiguous.
char32_t line_drawing(Acs acs) {
  switch (acs) {
    case Acs::kVline:
      return U'\u2502';
    case Acs::kHline:
      return U'\u2500';
    case Acs::kUlcorner:
      return U'\u250C';
    case Acs::kUrcorner:
      return U'\u2510';
    case Acs::kLlcorner:
      return U'\u2514';
    case Acs::kLrcorner:
      return U'\u2518';
    case Acs::kLtee:
      return U'\u251C';
    case Acs::kRtee:
      return U'\u2524';
    case Acs::kBtee:
      return U'\u2534';
    case Acs::kTtee:
      return U'\u252C';
    case Acs::kPlus:
      return U'\u253C';
    default:
      return 0;
  }
}

// Compares one shown cell with glyph `g` in attribute `a`; empty when right.
std::string check_cell(const PaneCell& cell, int g, int a, const GlyphRun& run) {
  std::ostringstream why;
  const int fg = a & 0x0F;
  const int bg = (a >> 4) & 0x07;
  const bool utf8 = std::string(run.locale) != "C";
  bool blank = false;  // black on black may be drawn as a blank
  if (run.shows == Shows::kEightColors && fg == 0 && bg == 0) blank = true;
  if (run.shows == Shows::kMonochrome && (fg & 7) == 0 && bg == 0) blank = true;

  if (blank) {
    if (cell.ch != U' ') why << "expected a blank";
  } else if (utf8) {
    if (cell.ch != cp437_to_unicode(static_cast<std::uint8_t>(g))) why << "wrong glyph";
  } else {
    const NarrowGlyph narrow = cp437_narrow(static_cast<std::uint8_t>(g));
    if (narrow.acs == Acs::kNone) {
      if (cell.ch != static_cast<char32_t>(narrow.ascii)) why << "wrong ASCII form";
    } else if (const char32_t line = line_drawing(narrow.acs)) {
      if (cell.ch != line) why << "wrong line-drawing form";
    } else if (cell.ch < 0x80) {
      why << "a letter instead of a line-drawing form";
    }
  }
  // A blinking blank looks like any blank (and is erased as one).
  if (!blank && cell.blink != ((a & 0x80) != 0)) why << " blink " << cell.blink;
  switch (run.shows) {
    case Shows::kSixteenColors:
      if (cell.fg != (kAnsi[fg & 7] | (fg & 8))) why << " fg " << cell.fg;
      if (cell.bg != kAnsi[bg]) why << " bg " << cell.bg;
      if (cell.bold || cell.reverse) why << " bold/reverse";
      break;
    case Shows::kEightColors:
      // Dark grey on black: dim white where the terminal can combine dim
      // with colour; only its glyph is checked.
      if (fg == 8 && bg == 0) break;
      if (blank) {
        if (cell.bg != 0) why << " bg " << cell.bg;
        break;
      }
      if (cell.fg != kAnsi[fg & 7]) why << " fg " << cell.fg;
      if (cell.bg != kAnsi[bg]) why << " bg " << cell.bg;
      if (cell.bold != ((fg & 8) != 0)) why << " bold " << cell.bold;
      break;
    case Shows::kMonochrome:
      if (cell.reverse != (bg != 0)) why << " reverse " << cell.reverse;
      if (!blank && cell.bold != ((fg & 8) != 0)) why << " bold " << cell.bold;
      break;
  }
  return why.str();
}

std::string ascii_text(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row) text += cell.ch < 0x80 ? static_cast<char>(cell.ch) : '?';
  return text;
}

class GlyphsInTmux : public testing::TestWithParam<GlyphRun> {};

TEST_P(GlyphsInTmux, EveryGlyphInEveryAttribute) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const GlyphRun run = GetParam();
  TmuxSession tmux(GLYPH_PAINTER, {std::string("TERM=") + run.term, std::string("LANG=") + run.locale,
                                   std::string("LC_ALL=") + run.locale});
  int failures = 0;
  for (int page = 0; page < kPages; ++page) {
    const std::string label = "PAGE " + std::to_string(page);
    std::vector<PaneRow> cells;
    const auto shown = [&] {
      cells = tmux.cells();
      return cells.size() >= 25 && ascii_text(cells[24]).rfind(label, 0) == 0;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!shown() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(shown()) << "no " << label << " under TERM=" << run.term;
    for (int j = 0; j < kAttributesPerPage; ++j) {
      const int a = page * kAttributesPerPage + j;
      if (a > 0xFF) break;
      for (int g = 0; g < 256; ++g) {
        const PaneRow& row = cells[static_cast<std::size_t>(4 * j + g / 64)];
        const auto col = static_cast<std::size_t>(g % 64);
        ASSERT_GT(row.size(), col);
        const std::string why = check_cell(row[col], g, a, run);
        if (!why.empty() && ++failures <= 20)
          ADD_FAILURE() << "TERM=" << run.term << " glyph " << std::hex << g << " attribute " << a << ": " << why
                        << " (shown U+" << static_cast<unsigned>(row[col].ch) << std::dec << " fg " << row[col].fg
                        << " bg " << row[col].bg << ")";
      }
    }
    tmux.send_keys("Space");
  }
  EXPECT_EQ(failures, 0);
}

const GlyphRun kRuns[] = {
    {"xterm-256color", "C.UTF-8", Shows::kSixteenColors},
    {"tmux-256color", "C.UTF-8", Shows::kSixteenColors},
    {"xterm", "C.UTF-8", Shows::kEightColors},
    {"screen", "C.UTF-8", Shows::kEightColors},
    {"linux", "C.UTF-8", Shows::kEightColors},
    {"vt100", "C.UTF-8", Shows::kMonochrome},
    {"screen", "C", Shows::kEightColors},  // no UTF-8: line drawing and ASCII
};

INSTANTIATE_TEST_SUITE_P(Terms, GlyphsInTmux, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<GlyphRun>& param_info) {
                           std::string name = std::string(param_info.param.term) + "_" + param_info.param.locale;
                           for (char& c : name)
                             if (c == '-' || c == '.') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace lumo::test
