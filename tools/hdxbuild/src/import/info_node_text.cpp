/*
 * Scans raw node text for references and menu entries and turns it into escaped, wrapped markup
 * lines or index entries. The paths meet in parse_reference, whose result goes to resolve_: a
 * known target becomes a mark numbered by the caller's LinkedText or an index entry, while an
 * unknown one adds to unresolved_. Parsing works on the raw bytes and escaping happens only as
 * pieces are copied out, so the parser's offsets stay valid. The counters add up over every node
 * rendered with the same object.
 */
#include "import/info_node_text.h"

#include <algorithm>

#include "import/line_wrapper.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

constexpr char kDel = 0x7F;            // quotes a name that holds ":" "," or "."
constexpr std::size_t kMaxName = 300;  // a label or node name longer than this is no reference

bool space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Raw text with line ends, as markup with the same line ends.
std::string escape_lines(std::string_view raw, FoldCounts& counts) {
  // The line ends are put back here rather than passed to display_text, because with_references
  // splits the finished markup at them.
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const auto nl = raw.find('\n', start);
    out += display_text(raw.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start), counts);
    if (nl == std::string_view::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

// A label or node name at `i`: between DEL bytes, or up to one of `stops`.
// Sets `end` to the byte after it.
std::optional<std::string> read_name(std::string_view s, std::size_t i, std::string_view stops, std::size_t& end) {
  // A quoted name ignores `stops`, so it may hold colons, commas and periods; an unclosed quote
  // makes the whole reference fail.
  if (i < s.size() && s[i] == kDel) {
    const auto close = s.find(kDel, i + 1);
    if (close == std::string_view::npos || close - i > kMaxName) return std::nullopt;
    end = close + 1;
    return std::string(s.substr(i + 1, close - i - 1));
  }
  const auto stop = s.find_first_of(stops, i);
  if (stop == std::string_view::npos || stop - i > kMaxName) return std::nullopt;
  const std::string_view name = s.substr(i, stop - i);
  // A name may run over one line end but not over a blank line, which keeps a stray "*note" from
  // swallowing the next paragraph.
  if (name.find("\n\n") != std::string_view::npos) return std::nullopt;
  // The stop byte itself is left unread, so the caller can check which one it was.
  end = stop;
  return std::string(name);
}

struct Reference {
  std::string label;       // as written (may hold a line end)
  std::string ref;         // "(file)node" or "node"
  std::size_t end = 0;     // the byte after it (its "." or "," included)
  std::string terminator;  // "." or "," or ""
};

// "Label::" or "Label: (file)Node." at `i` (after "*Note" and blanks, or after "* ").
std::optional<Reference> parse_reference(std::string_view s, std::size_t i, bool menu) {
  Reference r;
  std::size_t at = 0;
  auto label = read_name(s, i, ":", at);
  if (!label || at >= s.size() || s[at] != ':') return std::nullopt;
  r.label = *label;
  // In the short form the label is also the node name. The label keeps its line end for display,
  // while the ref is collapsed so that "ls\ninvocation" is looked up as "ls invocation".
  if (at + 1 < s.size() && s[at + 1] == ':') {
    r.ref = collapse_blanks(r.label);
    r.end = at + 2;
    return r;
  }
  std::size_t j = at + 1;
  while (j < s.size() && space(s[j]) && !(menu && s[j] == '\n')) ++j;
  std::string ref_text;
  // The file part is read up to its ")" first, so a period in "(libc.info)Top" does not end the
  // node name. For "ls: (coreutils)ls invocation." the label is "ls", the ref "(coreutils)ls
  // invocation" and the terminator ".".
  if (j < s.size() && s[j] == '(') {
    const auto close = s.find(')', j);
    if (close == std::string_view::npos || close - j > kMaxName) return std::nullopt;
    ref_text = std::string(s.substr(j, close + 1 - j));
    j = close + 1;
  }
  std::size_t end = j;
  if (j < s.size() && s[j] == kDel) {
    auto node = read_name(s, j, "", end);
    if (!node) return std::nullopt;
    ref_text += *node;
  } else {
    // The node name ends at a comma, a tab, or a period (in a menu also at the line end).
    std::size_t k = j;
    // Running into the end of the text also ends the name, so a last menu line without a period
    // still parses. The length test stops the scan soon after the limit instead of reading the
    // whole node.
    while (k < s.size() && s[k] != ',' && s[k] != '\t' && s[k] != '.' && !(menu && s[k] == '\n') && k - j <= kMaxName)
      ++k;
    if (k - j > kMaxName) return std::nullopt;
    ref_text += std::string(s.substr(j, k - j));
    end = k;
  }
  // The terminator is consumed but remembered: with_references puts it back after the label, while
  // menu_entry drops it. A tab is neither consumed nor kept.
  if (end < s.size() && (s[end] == '.' || s[end] == ',')) {
    r.terminator = std::string(1, s[end]);
    ++end;
  }
  r.ref = collapse_blanks(ref_text);
  r.end = end;
  return r;
}

// `word` must be in lower case, as only the text is folded. `at` must not exceed s.size(), since
// the subtraction is unsigned; callers pass 0 or the byte after a "*" they found.
bool starts_with_nocase(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
  return true;
}

bool is_menu_line(std::string_view line) { return starts_with_nocase(line, 0, "* menu:"); }

// Returns at least one line, even for an empty string, which is why menu_entry can call front() on
// the result of with_references. A final line end yields an empty last line.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto nl = s.find('\n', start);
    lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

std::string collapse_blanks(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (space(c)) {
      // A blank is only noted here and written when a further character follows, so leading and
      // trailing runs vanish: "  ls\n  invocation " gives "ls invocation".
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

bool InfoNodeText::strip_markers(std::string& text) {
  bool index = false;
  // The length is given because the marker begins with a NUL byte. Each round erases at least
  // three bytes, so searching from the start again comes to an end.
  for (std::size_t at; (at = text.find(std::string_view("\0\b[", 3))) != std::string::npos;) {
    const auto close = text.find(std::string_view("\0\b]", 3), at + 3);
    // Without a closing marker only the opening bytes go, and the text after them is kept.
    if (close == std::string::npos) {
      text.erase(at, 3);
      continue;
    }
    index = index || text.compare(at + 3, 5, "index") == 0;
    std::size_t end = close + 3;
    if (end < text.size() && text[end] == '\n' && (at == 0 || text[at - 1] == '\n')) ++end;  // a marker line goes whole
    text.erase(at, end - at);
  }
  return index;
}

bool InfoNodeText::has_menu(const std::string& text) {
  for (const auto& l : split(text))
    if (is_menu_line(l)) return true;
  return false;
}

std::vector<std::string> InfoNodeText::with_references(const std::string& text, LinkedText* out) {
  std::string markup;
  // `done` is the start of the text not yet copied. A "*" that proves to be no reference moves
  // only `at`, so it is copied later with its surroundings.
  std::size_t done = 0;
  for (std::size_t at = 0; (at = text.find('*', at)) != std::string::npos;) {
    if (!starts_with_nocase(text, at + 1, "note") || at + 5 >= text.size() || !space(text[at + 5])) {
      ++at;
      continue;
    }
    std::size_t i = at + 5;
    while (i < text.size() && space(text[i])) ++i;
    const auto r = parse_reference(text, i, false);
    if (!r) {
      ++at;
      continue;
    }
    markup += escape_lines(std::string_view(text).substr(done, at - done), counts_);
    // "*Note" begins a sentence ("See ..."), "(*note" is a "(see ...)"; any
    // other "*note" stands where the text already says how it refers.
    if (text[at + 1] == 'N')
      markup += "See ";
    else if (at > 0 && text[at - 1] == '(')
      markup += "see ";
    // With a null `out` the resolver is not asked and nothing is counted; the reference is still
    // reworded, so "*Note Foo: (bar)Baz." reads "See Foo.".
    const auto target = out ? resolve_(r->ref) : std::nullopt;
    if (target) {
      markup += out->mark(*target);
      ++references_;
    } else if (out) {
      ++unresolved_;
    }
    markup += escape_lines(r->label, counts_) + r->terminator;
    done = at = r->end;
  }
  // The split comes last because a label may hold a line end, which must still separate two lines
  // of the result.
  markup += escape_lines(std::string_view(text).substr(done), counts_);
  return split(markup);
}

// `line` must begin with "* ", as parsing starts at byte 2. A line that does not parse is kept as
// text without marks.
std::string InfoNodeText::menu_entry(const std::string& line, LinkedText& out) {
  const auto r = parse_reference(line, 2, true);
  if (!r) return with_references(line, nullptr).front();
  std::size_t desc = r->end;
  while (desc < line.size() && line[desc] == ' ') ++desc;
  const std::string description = desc < line.size() ? line.substr(desc) : "";
  std::string prefix;
  if (const auto target = resolve_(r->ref)) {
    prefix = out.mark(*target) + " " + display_text(r->label, counts_);
    ++menu_entries_;
  } else {
    prefix = "* " + display_text(r->label, counts_);
    ++unresolved_;
  }
  if (description.empty()) return prefix;
  const std::size_t width = shown_width(prefix);
  const std::string rest = with_references(description, &out).front();
  // The description stays in its column where the label and the window leave room.
  std::size_t pad = desc > width + 2 ? desc - width : 2;
  if (width + pad + shown_width(rest) > kWrapWidth) pad = 2;
  return prefix + std::string(pad, ' ') + rest;
}

void InfoNodeText::render(const std::string& text, LinkedText& out) {
  auto lines = split(text);
  while (!lines.empty() && collapse_blanks(lines.front()).empty()) lines.erase(lines.begin());
  while (!lines.empty() && collapse_blanks(lines.back()).empty()) lines.pop_back();
  const auto menu = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return is_menu_line(l); });
  std::string before;
  // The text before the menu is joined again so that references broken across lines are found;
  // menu lines are handled one at a time.
  for (auto it = lines.begin(); it != menu; ++it) before += *it + "\n";
  if (!before.empty()) before.pop_back();
  std::vector<std::string> markup;
  // Skipped when nothing precedes the menu, since an empty string would come back as one empty
  // line.
  if (menu != lines.begin()) markup = with_references(before, &out);
  for (auto it = menu; it != lines.end(); ++it) {
    // The "* Menu:" line itself also starts with "* " and must not be parsed as an entry. It and
    // other lines such as headings between entries go through as ordinary text.
    if (it != menu && it->size() > 2 && (*it)[0] == '*' && (*it)[1] == ' ')
      markup.push_back(menu_entry(*it, out));
    else
      for (auto& l : with_references(*it, &out)) markup.push_back(std::move(l));
  }
  for (const auto& l : markup)
    for (auto& w : wrap_line(l)) out.add_line(std::move(w));
}

void InfoNodeText::render_index(const std::string& text, std::vector<std::string>& intro,
                                std::vector<IndexEntry>& entries) {
  auto lines = split(text);
  const auto menu = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return is_menu_line(l); });
  std::string before;
  for (auto it = lines.begin(); it != menu; ++it) before += *it + "\n";
  // The references become plain text here because the intro is returned as bare strings, with no
  // LinkedText to resolve placeholders.
  for (auto& l : with_references(before, nullptr))
    for (auto& w : wrap_line(l, kWrapWidth - 1)) intro.push_back(std::move(w));
  while (!intro.empty() && intro.front().find_first_not_of(' ') == std::string::npos) intro.erase(intro.begin());
  while (!intro.empty() && intro.back().find_first_not_of(' ') == std::string::npos) intro.pop_back();
  for (auto it = menu; it != lines.end(); ++it) {
    if (it == menu || it->size() < 3 || (*it)[0] != '*' || (*it)[1] != ' ') continue;
    const auto r = parse_reference(*it, 2, true);
    if (!r) continue;
    if (auto target = resolve_(r->ref)) {
      // The label is stored unescaped, unlike in menu_entry. An entry whose target is unknown is
      // left out and only counted.
      entries.push_back(IndexEntry{collapse_blanks(r->label), *target});
      ++menu_entries_;
    } else {
      ++unresolved_;
    }
  }
}

}  // namespace hdx
