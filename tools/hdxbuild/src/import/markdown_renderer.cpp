/*
 * Turns a CommonMark tree into wrapped markup lines and, in a separate pass, into a list of
 * headings with unique anchors. Rendering goes down the blocks with two prefixes, one for a
 * block's first line and one for the lines after it, so quotes and lists nest by lengthening them.
 * Inline text goes through a LineWrapper, while tables are rebuilt from the raw source lines.
 * Finished lines wait in the walk until the whole tree is done, but link marks are requested from
 * the output during the walk. The link, address and table counters belong to the renderer and add
 * up over several files.
 */
#include "import/markdown_renderer.h"

#include <cmark.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "import/line_wrapper.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

using NodePtr = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;

// The pointer owns the whole tree; every node taken from it is borrowed and is valid only while
// the NodePtr lives.
NodePtr parse(std::string_view source) {
  return NodePtr(cmark_parse_document(source.data(), source.size(), CMARK_OPT_DEFAULT), &cmark_node_free);
}

std::string literal(cmark_node* n) {
  // cmark gives a null pointer for a node that carries no literal, and a std::string must not be
  // built from one.
  const char* s = cmark_node_get_literal(n);
  return s ? s : "";
}

// The text of a node's inlines without their markup (to a depth of 64).
std::string plain_text(cmark_node* n, int depth = 0) {
  std::string s;
  if (depth > 64) return s;
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c)) {
    switch (cmark_node_get_type(c)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        s += literal(c);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        s += ' ';
        break;
      default:
        // Links, emphasis and images give the text of their children. An inline HTML tag has no
        // children, so it adds nothing.
        s += plain_text(c, depth + 1);
    }
  }
  return s;
}

// The anchor a heading gets: small letters, digits and "-" and "_" kept,
// blanks become "-", other punctuation goes.
std::string anchor_of(const std::string& text) {
  // "What's New?" gives "whats-new", and "A & B" gives "a--b" because both blanks count. Bytes
  // from 0x80 up are kept, so letters outside ASCII stay whole but keep their case.
  std::string a;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
      a.push_back(char(b + 32));
    else if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' || b >= 0x80)
      a.push_back(c);
    else if (b == ' ')
      a.push_back('-');
  }
  return a;
}

std::vector<std::string> split_source_lines(std::string_view source) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The "<=" gives one more, empty line after a final newline: "a\n" becomes "a" and "". Code and
  // HTML blocks have to allow for that last entry.
  while (start <= source.size()) {
    auto nl = source.find('\n', start);
    if (nl == std::string_view::npos) nl = source.size();
    std::string l(source.substr(start, nl - start));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    start = nl + 1;
  }
  return lines;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The cells of a table row: "| a | b |" gives a, b ("\|" stays in a cell).
std::vector<std::string> cells_of(const std::string& row) {
  // Splitting "| a | b |" first gives four cells, the outer two empty; those are dropped at the
  // end. A row written as "a | b" has no outer bars and keeps both of its cells.
  std::vector<std::string> cells{""};
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cells.back() += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.emplace_back();
    } else {
      cells.back() += row[i];
    }
  }
  for (auto& c : cells) {
    c = trim(c);
    // Code spans and strong emphasis lose their marks; the text stays.
    c.erase(std::remove(c.begin(), c.end(), '`'), c.end());
    for (std::size_t at; (at = c.find("**")) != std::string::npos;) c.erase(at, 2);
  }
  const std::string t = trim(row);
  if (!t.empty() && t.front() == '|') cells.erase(cells.begin());
  if (!t.empty() && t.back() == '|' && !cells.empty()) cells.pop_back();
  return cells;
}

// A line of HTML without its tags and comments: the reader shows text, and a
// tag such as <b> would read as the link mark of a label B.
std::string without_tags(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    // A "<" opens a tag only before a letter, "/" or "!", and only if a ">" follows on the line.
    // So "<b>x</b> < 3" becomes "x < 3".
    const bool tag = line[i] == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!');
    const auto close = tag ? line.find('>', i) : std::string::npos;
    if (close == std::string::npos) {
      out.push_back(line[i]);
      continue;
    }
    i = close;
  }
  return out;
}

bool is_line_break_tag(std::string tag) {
  // Removing the blanks first lets "<br />" match the same spelling as "<br/>".
  tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
  return tag == "<br>" || tag == "<br/>" || tag == "<BR>" || tag == "<BR/>";
}

bool is_rule_row(const std::string& row) {
  // At least one "-" is required, so a row of bars and blanks alone is no rule. Colons, as in
  // "|:--|--:|", are accepted but do not change how the columns are aligned.
  return row.find('-') != std::string::npos && row.find_first_not_of(" |:-\t") == std::string::npos;
}

}  // namespace

std::vector<MarkdownHeading> markdown_headings(std::string_view source) {
  std::vector<MarkdownHeading> headings;
  auto doc = parse(source);
  std::map<std::string, int> seen;
  cmark_iter* it = cmark_iter_new(doc.get());
  for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(it);
    // The iterator reports a heading on entry and again on exit; taking entries alone lists it
    // once.
    if (ev != CMARK_EVENT_ENTER || cmark_node_get_type(n) != CMARK_NODE_HEADING) continue;
    MarkdownHeading h{cmark_node_get_heading_level(n), plain_text(n), ""};
    h.anchor = anchor_of(h.text);
    // The count is kept under the anchor without its suffix, so three headings "Setup" get
    // "setup", "setup-1" and "setup-2".
    const int count = seen[h.anchor]++;
    if (count > 0) h.anchor += "-" + std::to_string(count);
    headings.push_back(std::move(h));
  }
  cmark_iter_free(it);
  return headings;
}

// Deeper nesting than this (quotes in quotes, lists in lists, emphasis in
// emphasis) is shown as the text of the level reached, so that a hostile file
// cannot grow the prefixes or the stack without bound.
constexpr int kMaxDepth = 32;

// The state of one render call. Block and inline nesting share one depth counter, so the two
// together bound the recursion.
struct MarkdownRenderer::Walk {
  MarkdownRenderer& r;
  LinkedText& out;
  std::vector<std::string> source;
  std::vector<std::string> lines{};
  int depth = 0;

  static std::string blank_of(const std::string& prefix) {
    // A separating line keeps its quote marks but no trailing blanks: "> " gives ">", and the
    // indent of a list item gives an empty line.
    std::string p = prefix;
    while (!p.empty() && p.back() == ' ') p.pop_back();
    return p;
  }

  // Writes the children of a container. `first` goes to the first child alone, since it may hold a
  // list marker that must appear once; later children get `rest`. For a list in a quote these are
  // "> * " and ">   ". A tight list leaves out the blank lines between children.
  void blocks(cmark_node* parent, const std::string& first, const std::string& rest, bool tight) {
    bool at_first = true;
    for (cmark_node* c = cmark_node_first_child(parent); c; c = cmark_node_next(c)) {
      if (!at_first && !tight) lines.push_back(blank_of(rest));
      block(c, at_first ? first : rest, rest);
      at_first = false;
    }
  }

  void fill(cmark_node* n, const std::string& first, const std::string& rest, bool highlight) {
    LineWrapper w(r.counts_, first, rest);
    inlines(n, w, highlight);
    for (auto& l : w.finish()) lines.push_back(std::move(l));
  }

  void block(cmark_node* n, const std::string& first, const std::string& rest) {
    // At the limit the node becomes a single unwrapped line of plain text, and the prefixes stop
    // growing.
    if (depth >= kMaxDepth) {
      lines.push_back(first + display_text(plain_text(n, 0), r.counts_));
      return;
    }
    ++depth;
    block_at_depth(n, first, rest);
    --depth;
  }

  void block_at_depth(cmark_node* n, const std::string& first, const std::string& rest) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_HEADING:
        fill(n, first, rest, true);
        break;
      case CMARK_NODE_PARAGRAPH:
        if (!table(n, first)) fill(n, first, rest, false);
        break;
      case CMARK_NODE_CODE_BLOCK: {
        auto text = split_source_lines(literal(n));
        // The literal of a code block ends in a newline, so "a\nb\n" splits into "a", "b" and "".
        // Only that last entry is dropped; blank lines that belong to the code remain.
        if (!text.empty() && text.back().empty()) text.pop_back();
        for (std::size_t i = 0; i < text.size(); ++i)
          lines.push_back((i == 0 ? first : rest) + "    " + display_text(expand_tabs(text[i]), r.counts_));
        break;
      }
      case CMARK_NODE_HTML_BLOCK: {
        bool at_first = true;
        for (const auto& line : split_source_lines(literal(n))) {
          const std::string text = trim(without_tags(expand_tabs(line)));
          if (text.empty()) continue;  // a line of tags alone
          lines.push_back((at_first ? first : rest) + display_text(text, r.counts_));
          // Cleared only once a line has been written, so lines of bare tags do not use up the
          // marker in `first`.
          at_first = false;
        }
        break;
      }
      case CMARK_NODE_THEMATIC_BREAK:
        // The rule fills what the prefix leaves of the width: with 78 columns and a prefix of two
        // it has 76 dashes. The minimum keeps at least three dashes and stops the unsigned
        // subtraction from wrapping round.
        lines.push_back(first +
                        std::string(kWrapWidth - std::min<std::size_t>(kWrapWidth - 3, shown_width(first)), '-'));
        break;
      case CMARK_NODE_BLOCK_QUOTE:
        blocks(n, first + "> ", rest + "> ", false);
        break;
      case CMARK_NODE_LIST: {
        const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
        const bool tight = cmark_node_get_list_tight(n) != 0;
        int number = cmark_node_get_list_start(n);
        const char delim = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ')' : '.';
        bool at_first = true;
        for (cmark_node* item = cmark_node_first_child(n); item; item = cmark_node_next(item)) {
          if (!at_first && !tight) lines.push_back(blank_of(rest));
          // The indent of the following lines is as wide as this item's own marker, so text under
          // "9. " is indented by three and under "10. " by four. Items go straight to blocks(), so
          // only the list itself adds to the depth.
          const std::string marker = ordered ? std::to_string(number++) + delim + " " : "* ";
          blocks(item, (at_first ? first : rest) + marker, rest + std::string(marker.size(), ' '), tight);
          at_first = false;
        }
        break;
      }
      default:
        blocks(n, first, rest, false);
    }
  }

  void inlines(cmark_node* parent, LineWrapper& w, bool highlight) {
    // Blocks use at most 32 levels, which leaves inlines at least 32 of their own below the
    // deepest block. Beyond 64 a subtree adds nothing.
    if (depth >= 2 * kMaxDepth) return;
    ++depth;
    inline_children(parent, w, highlight);
    --depth;
  }

  void inline_children(cmark_node* parent, LineWrapper& w, bool highlight) {
    for (cmark_node* c = cmark_node_first_child(parent); c; c = cmark_node_next(c)) {
      switch (cmark_node_get_type(c)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
          w.text(literal(c), highlight);
          break;
        case CMARK_NODE_HTML_INLINE:
          if (is_line_break_tag(literal(c)))
            w.line_break();
          else
            w.text(without_tags(literal(c)), highlight);
          break;
        case CMARK_NODE_SOFTBREAK:
          // A line end in the source is just a blank here, which lets the paragraph be filled
          // anew; a hard break is passed on as one.
          w.text(" ", highlight);
          break;
        case CMARK_NODE_LINEBREAK:
          w.line_break();
          break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
          // Highlighting stays on for everything nested inside, including the text of a link.
          inlines(c, w, true);
          break;
        case CMARK_NODE_LINK: {
          const char* u = cmark_node_get_url(c);
          const std::string url = u ? u : "";
          // The presence test must come before the look at the name, because an address outside
          // the library gives no value at all.
          if (auto target = r.resolve_(url); target && target->empty()) {
            inlines(c, w, highlight);  // a place in the same document: its text alone
          } else if (target) {
            ++r.links_;
            // The mark goes in before the text it belongs to, and the calls to mark() follow the
            // order of the links in the document.
            w.glue(out.mark(*target));
            inlines(c, w, highlight);
          } else {
            inlines(c, w, highlight);
            // An automatic link has its address as its text, and cmark puts "mailto:" before a
            // mail address. Both cases are left as they are, since the address would otherwise
            // appear twice.
            const std::string shown = plain_text(c);
            if (!url.empty() && url != shown && url != "mailto:" + shown) {
              ++r.addresses_;
              w.text(" (" + url + ")", false);
            }
          }
          break;
        }
        case CMARK_NODE_IMAGE:
          inlines(c, w, highlight);
          break;
        default:
          inlines(c, w, highlight);
      }
    }
  }

  // A paragraph of rows between "|", its second row a rule, is a table.
  bool table(cmark_node* n, const std::string& first) {
    // The raw source lines are used, and inside a quote or list they would still carry its
    // markers. So only paragraphs directly under the document can be tables.
    if (cmark_node_get_type(cmark_node_parent(n)) != CMARK_NODE_DOCUMENT) return false;
    const int a = cmark_node_get_start_line(n), b = cmark_node_get_end_line(n);
    if (a < 1 || b <= a || std::size_t(b) > source.size()) return false;
    std::vector<std::string> rows(source.begin() + (a - 1), source.begin() + b);
    for (const auto& row : rows)
      if (row.find('|') == std::string::npos) return false;
    // This is the last test that can refuse. Nothing has been written or folded before it, so the
    // caller can still fill the paragraph as ordinary text.
    if (!is_rule_row(rows[1])) return false;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> width;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == 1) continue;
      std::vector<std::string> row;
      for (const auto& c : cells_of(rows[i])) row.push_back(display_text(c, r.counts_));
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (width.size() <= k) width.push_back(0);
        // Widths are measured on the finished markup, where an escaped "[" takes two bytes but one
        // column. Rows may differ in length; the widths grow to fit the longest.
        width[k] = std::max(width[k], shown_width(row[k]));
      }
      cells.push_back(std::move(row));
    }
    auto render_row = [&](const std::vector<std::string>& row) {
      std::string line = first;
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (k) line += " | ";
        line += row[k];
        // The last cell is not padded, which avoids trailing blanks. With a first column five
        // wide, "ab" is followed by three blanks and then " | ".
        if (k + 1 < row.size()) line += std::string(width[k] - shown_width(row[k]), ' ');
      }
      return line;
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
      lines.push_back(render_row(cells[i]));
      if (i == 0) {
        std::string rule = first;
        // "-+-" is as wide as the " | " between cells, so the crossings stand under the bars.
        for (std::size_t k = 0; k < width.size(); ++k) rule += (k ? "-+-" : "") + std::string(width[k], '-');
        lines.push_back(rule);
      }
    }
    ++r.tables_;
    return true;
  }
};

void MarkdownRenderer::render(std::string_view source, LinkedText& out) {
  auto doc = parse(source);
  // The walk keeps its own copy of the source lines for tables; the tree must outlive it, as the
  // nodes are borrowed from `doc`.
  Walk walk{*this, out, split_source_lines(source)};
  walk.blocks(doc.get(), "", "", false);
  for (auto& l : walk.lines) out.add_line(std::move(l));
}

}  // namespace hdx
