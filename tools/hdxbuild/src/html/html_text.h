// Code page 437 text as HTML: every byte escaped or turned into the
// character the PC screen shows for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hdx::html {

// One screen cell: "&lt;", "&amp;", "&quot;", "&#39;" for the markup
// characters, the PC's glyph for 0x01-0x1F and 0x7F (a smiley, arrows, a
// house), a blank for 0x00, and the UTF-8 form of 0x80-0xFF (accents, box
// drawing).
std::string html_cell(uint8_t code);

// html_cell of every byte.
std::string html_cp437(std::string_view cp437);

// UTF-8 text (a name, a title) with the markup characters escaped and the
// control codes shown as their glyphs.
std::string html_utf8(std::string_view utf8);

// The glyph the PC shows for a code below 0x20 or 0x7F, as a code point;
// 0 for every other code.
char32_t control_glyph(uint8_t code);

}  // namespace hdx::html
