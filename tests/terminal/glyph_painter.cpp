// A small program for the end-to-end tests: paints all 256 glyphs in every
// attribute, a page at a time; any key shows the next page.
//
//   rows 4j..4j+3, columns 0-63   glyphs 0-255 in attribute 6 * page + j
//   column 64 of rows 0-23        '|' in attribute 0x07 (keeps rows from
//                                 ending in blanks)
//   row 24                        "PAGE <page>"
//
// After the last page it exits.
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_pc.h"

namespace {

constexpr int kAttributesPerPage = 6;

void put(lumo::Pc& pc, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const auto i = static_cast<std::size_t>(row * lumo::kRowBytes + col * 2);
  pc.video()[i] = ch;
  pc.video()[i + 1] = attr;
}

void paint_page(lumo::Pc& pc, int page) {
  pc.set_video_mode(3);
  for (int j = 0; j < kAttributesPerPage; ++j) {
    const int attr = page * kAttributesPerPage + j;
    if (attr > 0xFF) break;
    for (int glyph = 0; glyph < 256; ++glyph)
      put(pc, 4 * j + glyph / 64, glyph % 64, static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(attr));
  }
  for (int row = 0; row < 24; ++row) put(pc, row, 64, '|', 0x07);
  const std::string label = "PAGE " + std::to_string(page);
  for (std::size_t i = 0; i < label.size(); ++i)
    put(pc, 24, static_cast<int>(i), static_cast<std::uint8_t>(label[i]), 0x07);
}

}  // namespace

int main() {
  lumo::TerminalPc pc;
  if (!pc.start()) {
    std::fprintf(stderr, "glyph_painter: %s\n", pc.error().c_str());
    return 2;
  }
  const int pages = (256 + kAttributesPerPage - 1) / kAttributesPerPage;
  for (int page = 0; page < pages; ++page) {
    paint_page(pc, page);
    pc.read_key();
  }
  pc.exit_process(0);
}
