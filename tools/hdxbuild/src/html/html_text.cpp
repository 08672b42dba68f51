#include "html/html_text.h"

#include <array>

#include "hdx/cp437.h"

namespace hdx::html {
namespace {

// The PC's character generator draws the control codes as symbols. The
// reader's terminal backend shows the same ones; hdxbuild links no reader
// code, so the 33 glyphs are listed here (a test holds both lists equal).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};
constexpr char32_t kHouse = 0x2302;  // 0x7F

const char* markup_entity(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

}  // namespace

char32_t control_glyph(uint8_t code) {
  if (code < 0x20) return kLowGlyphs[code];
  return code == 0x7F ? kHouse : 0;
}

std::string html_cell(uint8_t code) {
  if (const char* e = markup_entity(char(code))) return e;
  std::string out;
  if (code < 0x20 || code == 0x7F)
    append_utf8(out, control_glyph(code));
  else if (code < 0x80)
    out.push_back(char(code));
  else
    out = cp437_to_utf8(std::string(1, char(code)));
  return out;
}

std::string html_cp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += html_cell(static_cast<uint8_t>(c));
  return out;
}

std::string html_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    const auto b = static_cast<uint8_t>(c);
    if (const char* e = markup_entity(c))
      out += e;
    else if (b < 0x20 || b == 0x7F)
      append_utf8(out, control_glyph(b));
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace hdx::html
