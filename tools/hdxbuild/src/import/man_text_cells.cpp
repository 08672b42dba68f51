#include "import/man_text_cells.h"

#include <unordered_map>

#include "hdx/cp437.h"
#include "hdx/cp437_fold.h"

namespace hdx {
namespace {

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// A character of the rendering as the cells of its code-page form: the
// markup characters and the code page's control-range pictures escaped, so
// that each shows itself, and a picture that is a line end replaced.
struct FoldedChar {
  std::vector<Cell> cells;
  uint8_t mapped = 0;
  uint8_t unmapped = 0;
};

const FoldedChar& fold_char(char32_t c) {
  thread_local std::unordered_map<char32_t, FoldedChar> cache;
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  FoldedChar f;
  FoldCounts counts;
  const std::string folded = fold_to_cp437(utf8_of(c), counts);
  f.mapped = uint8_t(counts.mapped);
  f.unmapped = uint8_t(counts.unmapped + counts.malformed);
  std::size_t i = 0;
  while (i < folded.size()) {
    const std::size_t start = i;
    const long d = decode_utf8_at(folded, i);
    const std::string_view bytes(folded.data() + start, i - start);
    if (d < 0) {
      f.cells.push_back(plain_cell("?", false));
      continue;
    }
    if (d < 0x80) {
      f.cells.push_back(plain_cell(bytes, d == '[' || d == ']' || d == '\\'));
      continue;
    }
    const auto code = utf8_to_cp437(bytes);
    const unsigned b = code && code->size() == 1 ? static_cast<unsigned char>((*code)[0]) : '?';
    if (b == 0x00 || b == 0x0A || b == 0x0D) {
      f.cells.push_back(plain_cell("?", false));  // its byte would end the line
      ++f.unmapped;
    } else {
      f.cells.push_back(plain_cell(bytes, b < 0x20 || b == 0x7F || b == 0xFA));
    }
  }
  return cache.emplace(c, std::move(f)).first->second;
}

}  // namespace

Cell plain_cell(std::string_view bytes, bool escaped) {
  Cell c;
  if (escaped) c.b[c.n++] = '\\';
  for (char ch : bytes) c.b[c.n++] = ch;
  return c;
}

void add_char(std::vector<Cell>& out, char32_t c, bool hl, FoldTally& counts) {
  if (c >= 0x20 && c < 0x7F) {
    Cell cell;
    if (c == '[' || c == ']' || c == '\\') cell.b[cell.n++] = '\\';
    cell.b[cell.n++] = char(c);
    cell.hl = hl;
    out.push_back(cell);
    return;
  }
  const FoldedChar& f = fold_char(c);
  counts.mapped += f.mapped;
  counts.unmapped += f.unmapped;
  for (Cell cell : f.cells) {
    cell.hl = hl;
    out.push_back(cell);
  }
}

// The text of a line: highlight brackets in the place of blanks (see the
// header), a leading "." or "/" that would make a format or end line escaped.
std::string encode_line(std::vector<Cell> cells) {
  // Highlighted stretches, without highlighted blanks at their edges.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < cells.size();) {
    if (!cells[i].hl || cells[i].blank()) {
      ++i;
      continue;
    }
    std::size_t j = i;
    std::size_t last = i;
    while (j < cells.size() && cells[j].hl) {
      if (!cells[j].blank()) last = j;
      ++j;
    }
    runs.emplace_back(i, last + 1);
    i = j;
  }
  // Stretches with fewer than two blanks between them become one.
  std::vector<std::pair<std::size_t, std::size_t>> joined;
  for (const auto& r : runs) {
    if (!joined.empty()) {
      std::size_t blanks = 0;
      for (std::size_t k = joined.back().second; k < r.first; ++k) blanks += cells[k].blank();
      if (blanks < 2) {
        joined.back().second = r.second;
        continue;
      }
    }
    joined.push_back(r);
  }
  bool open_before = false, close_after = false;
  for (std::size_t k = 0; k < joined.size(); ++k) {
    const auto [s, e] = joined[k];
    const std::size_t floor = k == 0 ? 0 : joined[k - 1].second;
    std::size_t open = s;
    while (open > floor && !cells[open - 1].blank()) --open;
    if (open > floor) {
      cells[open - 1] = plain_cell("[", false);
    } else if (k == 0) {
      open_before = true;
    }
    std::size_t close = e;
    while (close < cells.size() && !cells[close].blank()) ++close;
    if (close < cells.size()) {
      cells[close] = plain_cell("]", false);
    } else {
      close_after = true;
    }
  }
  std::string out;
  out.reserve(cells.size() + 4);
  if (open_before) out += '[';
  for (const Cell& c : cells) out.append(c.b, c.n);
  if (close_after) out += ']';
  if (out.size() >= 2 && ((out[0] == '.' && (out[1] == 'F' || out[1] == 'Q' || out[1] == 'q')) ||
                          (out[0] == '/' && (out[1] == 'Q' || out[1] == 'q'))))
    out.insert(out.begin(), '\\');
  return out;
}

// A line made too wide by link marks, broken at blanks; the parts after
// the first keep the line's indentation.
std::vector<std::vector<Cell>> wrap(std::vector<Cell> cells, std::size_t width) {
  std::vector<std::vector<Cell>> out;
  std::size_t indent = 0;
  while (indent < cells.size() && cells[indent].blank()) ++indent;
  if (indent > width / 2) indent = 0;
  while (cells.size() > width) {
    std::size_t brk = width;
    while (brk > indent && !cells[brk].blank()) --brk;
    if (brk <= indent) break;
    std::vector<Cell> head(cells.begin(), cells.begin() + std::ptrdiff_t(brk));
    while (!head.empty() && head.back().blank()) head.pop_back();
    std::size_t rest = brk;
    while (rest < cells.size() && cells[rest].blank()) ++rest;
    std::vector<Cell> tail(indent, plain_cell(" ", false));
    tail.insert(tail.end(), cells.begin() + std::ptrdiff_t(rest), cells.end());
    out.push_back(std::move(head));
    cells = std::move(tail);
  }
  out.push_back(std::move(cells));
  return out;
}

// Index text: folded, markup escaped, control pictures as blanks.
std::string index_text(const std::string& utf8, FoldTally& counts) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const long c = decode_utf8_at(utf8, i);
    if (c < 0) {
      out += '?';
      continue;
    }
    std::vector<Cell> cells;
    add_char(cells, char32_t(c), false, counts);
    for (const Cell& cell : cells) {
      if (cell.b[0] == '\\' && cell.n > 1 && static_cast<unsigned char>(cell.b[1]) >= 0x80)
        out += ' ';  // a control picture: a blank in an index line
      else
        out.append(cell.b, cell.n);
    }
  }
  return out;
}

}  // namespace hdx
