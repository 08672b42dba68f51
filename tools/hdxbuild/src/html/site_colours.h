// The reader's colours as the site's style sheet: the nine words of a
// colour file (main, highlight, help, border, help border, top line, bottom
// line, cursor select, reserved), each a text attribute byte (bits 0-3 the
// foreground, 4-6 the background, 7 blink), in the PC's sixteen colours.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace hdx::html {

class SiteColours {
 public:
  SiteColours() = default;  // the reader's defaults
  // Reads an 18-byte colour file; BuildError when it is shorter or unreadable.
  static SiteColours from_file(const std::filesystem::path& file);

  uint8_t main() const { return words_[0]; }
  uint8_t highlight() const { return words_[1]; }
  uint8_t border() const { return words_[3]; }
  uint8_t bottom_line() const { return words_[6]; }
  uint8_t cursor_select() const { return words_[7]; }

  // The style sheet of every page.
  std::string css() const;

 private:
  std::array<uint8_t, 9> words_ = {0x07, 0x70, 0x07, 0x00, 0x07, 0x07, 0x07, 0x70, 0x07};
};

}  // namespace hdx::html
