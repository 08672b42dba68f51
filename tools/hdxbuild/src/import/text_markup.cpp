/*
 * Converts text of uncertain encoding into the reader's markup and measures the result. For a line
 * of a file the order is as_utf8, expand_tabs, then display_text; shown_width is meant for the
 * markup that comes out, not for raw text.
 */
#include "import/text_markup.h"

#include "import/linked_text.h"

namespace hdx {
namespace {

constexpr char32_t kMiddleDot = 0x00B7;  // code page byte 0xFA, which the screen shows as a blank

}  // namespace

std::string display_text(std::string_view utf8, FoldCounts& counts) {
  const std::string folded = fold_to_cp437(utf8, counts);
  std::string out;
  out.reserve(folded.size() + 8);
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t start = i;
    const long c = decode_utf8_at(folded, i);
    if (c < 0) continue;  // cannot happen after folding
    if (c < 0x20 || c == 0x7F) continue;
    // Folding comes first, so characters it produces are escaped too. "a[1]" becomes "a\[1\]",
    // which leaves bare brackets free to mean highlighting.
    if (c == '[' || c == ']' || c == '\\' || c == kMiddleDot) out.push_back('\\');
    out.append(folded, start, i - start);
  }
  return out;
}

std::string highlighted(std::string_view utf8, FoldCounts& counts) {
  std::string inner = display_text(utf8, counts);
  if (inner.empty()) return inner;
  return "[" + inner + "]";
}

std::size_t shown_width(std::string_view markup) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < markup.size();) {
    const unsigned char b = static_cast<unsigned char>(markup[i]);
    if (b == LinkedText::kMarkOpen) {
      const auto close = markup.find(char(LinkedText::kMarkClose), i);
      i = close == std::string_view::npos ? markup.size() : close + 1;
      // A link mark counts as four columns however long the name inside it is; one that is never
      // closed takes in the rest of the line.
      w += 4;
      continue;
    }
    // The backslash is skipped and the character after it counted, so "a\[1\]" has six bytes and a
    // width of four.
    if (b == '\\' && i + 1 < markup.size()) ++i;
    decode_utf8_at(markup, i);
    ++w;
  }
  return w;
}

std::string guard_line_start(std::string line) {
  if (line.size() >= 2 && ((line[0] == '.' && (line[1] == 'F' || line[1] == 'Q' || line[1] == 'q')) ||
                           (line[0] == '/' && (line[1] == 'Q' || line[1] == 'q'))))
    line.insert(line.begin(), '\\');
  return line;
}

std::string expand_tabs(std::string_view utf8) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\t') {
      // A tab always gives at least one blank: at column 3 it adds five, at column 8 a full eight.
      do out.push_back(' ');
      while (++column % 8 != 0);
      continue;
    }
    out.push_back(c);
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;  // continuation bytes take no column
  }
  return out;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

std::string as_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    if (decode_utf8_at(bytes, i) >= 0) {
      out.append(bytes, start, i - start);
    } else {
      // Only one byte is taken as Latin-1 before decoding resumes, so valid UTF-8 around it is
      // kept. The byte 0xE9 becomes 0xC3 0xA9.
      i = start + 1;
      const auto b = static_cast<unsigned char>(bytes[start]);  // 0x80..0xFF: two bytes of UTF-8
      out.push_back(char(0xC0 | (b >> 6)));
      out.push_back(char(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace hdx
