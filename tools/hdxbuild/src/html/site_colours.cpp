#include "html/site_colours.h"

#include "hdx/library.h"
#include "output_files.h"

namespace hdx::html {
namespace {

constexpr std::size_t kColourFileSize = 18;

// The sixteen colours of the PC's text modes.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

const char* fg(uint8_t attr) { return kPalette[attr & 0x0F]; }
const char* bg(uint8_t attr) { return kPalette[(attr >> 4) & 0x07]; }

std::string colours(uint8_t attr) {
  return std::string("color: ") + fg(attr) + "; background-color: " + bg(attr) + ";";
}

}  // namespace

SiteColours SiteColours::from_file(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = read_file(file);
  if (bytes.size() < kColourFileSize)
    throw BuildError(file.string() + ": a colour file holds 18 bytes; this one has " + std::to_string(bytes.size()));
  SiteColours c;
  for (std::size_t i = 0; i < c.words_.size(); ++i) c.words_[i] = bytes[2 * i];  // the low byte of each word
  return c;
}

std::string SiteColours::css() const {
  // Blink is left out: a blinking page is hard to read.
  std::string s;
  // The border word holds one colour, in its low four bits.
  s += "html { " + std::string("background-color: ") + fg(border()) + "; }\n";
  // Every element gets the same size: a bare "monospace" would shrink the
  // screen's width in "ch" against the text inside it.
  s += "body { margin: 0 auto; max-width: 84ch; padding: 1ch; font-family: monospace, monospace; font-size: 1rem; " +
       colours(main()) + " }\n";
  s += ".screen, .screen h1, .screen pre { font-family: monospace, monospace; font-size: 1rem; line-height: 1.25; }\n";
  s += ".screen { width: 80ch; max-width: 100%; overflow-x: auto; " + colours(main()) + " }\n";
  s += ".screen h1, .screen pre { margin: 0; font-weight: normal; white-space: pre; }\n";
  s += "main > h1 { font-size: 1.25rem; margin: 0.5em 0; }\n";
  s += ".hl { " + colours(highlight()) + " }\n";
  s += "a { color: inherit; }\n";
  s += "a:hover, a:focus { outline: none; " + colours(cursor_select()) + " }\n";
  s += ".broken { text-decoration: line-through; }\n";
  s += "ul.outline, ul.outline ul { list-style: none; margin: 0; padding-left: 5ch; }\n";
  s += "ul.outline { padding-left: 3ch; }\n";
  s += "nav, footer { " + colours(bottom_line()) + " padding: 0 1ch; }\n";
  s += "nav a, footer a { margin-right: 2ch; }\n";
  s += "footer h2, nav h2 { font-size: 1rem; display: inline; margin: 0 2ch 0 0; }\n";
  s += "footer ul { display: inline; list-style: none; padding: 0; margin: 0; }\n";
  s += "footer li { display: inline; margin-right: 2ch; }\n";
  s += "kbd { font-family: monospace; font-weight: bold; }\n";
  s += "label, input, button { font-family: monospace, monospace; font-size: 1rem; }\n";
  s += "[hidden] { display: none !important; }\n";
  return s;
}

}  // namespace hdx::html
