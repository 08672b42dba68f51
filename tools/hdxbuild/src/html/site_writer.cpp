/*
 * Turns a library that has been read into HTML pages held in memory, then writes them to a folder.
 * SiteWriter::build gives every page a file name, then renders page by page: stored_text returns
 * the document to its stored bytes, shown_lines cuts these into visible lines, and text_body or
 * list_body makes markup of them as the page's Mode asks. A target that is not found is crossed
 * out or left out and goes into the report instead of stopping the run. Files and counts gather in
 * one Site, which build gives away at the end, so a SiteWriter serves a single build.
 */
#include "html/site_writer.h"

#include <algorithm>
#include <regex>
#include <set>

#include "document_encoder.h"
#include "hdx/cp437.h"
#include "html/html_text.h"
#include "html/outline_list.h"
#include "html/page_names.h"
#include "html/screen_line.h"
#include "html/site_assets.h"
#include "html/site_library.h"
#include "output_files.h"

namespace hdx::html {
namespace fs = std::filesystem;
namespace {

// A stretch of cells that leads somewhere: a link to a page, or (with no
// href) a link that leads nowhere, shown crossed out.
struct Anchor {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last cell
  std::string href;
};

// Anchors must be in ascending order and must not overlap, because one index walks through them
// beside the cells. A highlight span is closed before an anchor opens or closes and opened again
// if the next cell needs it, so the tags nest: a highlighted run that crosses the end of a link
// becomes two spans.
std::string render_cells(const std::vector<Cell>& cells, const std::vector<Anchor>& anchors = {}) {
  std::string out;
  bool in_span = false;
  std::size_t a = 0;
  const Anchor* open = nullptr;
  auto close_span = [&] {
    if (in_span) out += "</span>";
    in_span = false;
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!open && a < anchors.size() && anchors[a].first == i) {
      close_span();
      open = &anchors[a++];
      out += open->href.empty() ? "<span class=\"broken\">" : "<a href=\"" + html_utf8(open->href) + "\">";
    }
    if (cells[i].highlight != in_span) {
      out += in_span ? "</span>" : "<span class=\"hl\">";
      in_span = !in_span;
    }
    out += html_cell(cells[i].code);
    if (open && i + 1 == open->end) {
      close_span();
      out += open->href.empty() ? "</span>" : "</a>";
      open = nullptr;
    }
  }
  close_span();
  // An anchor is still open here only if its end lies past the last cell.
  if (open) out += open->href.empty() ? "</span>" : "</a>";
  return out;
}

bool is_format_line(std::string_view l) { return l.size() >= 2 && l[0] == '.' && l[1] == 'F'; }
bool is_end_line(std::string_view l) {
  return l.size() >= 2 && (l[0] == '.' || l[0] == '/') && (l[1] == 'Q' || l[1] == 'q');
}

// The lines the reader shows: format lines passed over, up to an end line.
std::vector<std::string> shown_lines(std::string_view text) {
  // A last line without a newline still counts, since the whole rest is then taken; a newline at
  // the very end adds no empty line.
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (is_end_line(line)) break;
    if (!is_format_line(line)) lines.emplace_back(line);
  }
  return lines;
}

bool is_title_line(std::string_view l) {
  const auto first = l.find_first_not_of(' ');
  return first != std::string_view::npos && l[first] == '[';
}

bool ascii_alnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only A to Z are folded; accented code page 437 letters compare as they are.
uint8_t fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// A b1 of zero means a label of one character. The result is still code page 437, so callers
// convert it before showing it.
std::string label_text(const Label& l) {
  std::string s(1, char(l.b0));
  if (l.b1) s.push_back(char(l.b1));
  return s;
}

// The digits after an index or list line's 0x1F or CR: offset, one
// separator, volume.
std::optional<std::pair<uint16_t, uint32_t>> line_target(std::string_view line) {
  // After the 0x1F, "1234,2" gives volume 2 and offset 1234: the line has the offset first, the
  // returned pair the volume. Any one character that is not a digit can separate them, and a
  // number without digits is read as 0.
  const auto sep = line.find_first_of("\x1F\r");
  if (sep == std::string_view::npos) return std::nullopt;
  std::size_t i = sep + 1;
  uint64_t offset = 0, volume = 0;
  // The cap at 2^40 keeps a long run of digits from overflowing 64 bits, yet stays above both
  // limits checked below, so such a number is refused rather than wrapped to a small one.
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    offset = std::min<uint64_t>(offset * 10 + uint64_t(line[i] - '0'), 1ull << 40);
  ++i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    volume = std::min<uint64_t>(volume * 10 + uint64_t(line[i] - '0'), 1ull << 40);
  if (offset > 0xFFFFFFFFu || volume > 0xFFFF) return std::nullopt;
  return std::pair{uint16_t(volume), uint32_t(offset)};
}

// Chooses the layout: Menu turns link marks in the text into links, Text leaves them as they are,
// and the other three send their lines through list_body.
enum class Mode { Text, Menu, Index, List, Contents };

// The strings are finished HTML, escaped when they were made. document_html joins them as they
// stand, so whatever is put in here must be escaped first.
struct Page {
  std::string title;    // for <title>
  std::string heading;  // the screen's title lines, or none
  std::string body;     // what follows them on the screen
  std::string legend;   // the keys
  std::string outline;  // index documents: the outline, for the search page too
};

// `page` is the position in lib_.pages(), which is also the index into file_names_, so moving the
// entry page to the front of the output does not disturb it. Title and html are finished markup.
struct IndexOutline {
  std::size_t page;
  std::string title;
  std::string html;
};

class SiteWriter {
 public:
  SiteWriter(const ReadLibrary& read, const SiteOptions& options) : lib_(read), options_(options) {}

  Site build() {
    static const std::regex lang_tag("[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*");
    // head() puts the tag into an attribute without escaping it; this pattern lets only letters,
    // digits and hyphens through.
    if (!std::regex_match(options_.lang, lang_tag))
      throw BuildError("--lang: \"" + options_.lang + "\" is not a language tag (en, de, pt-BR)");
    const auto entry = lib_.entry();
    if (!entry) throw BuildError("the entry document \"" + lib_.library().entry + "\" is in no volume");
    PageNames names;
    // All names are claimed before the first page is rendered, because a page can link to one that
    // comes later in the library.
    for (std::size_t i = 0; i < lib_.pages().size(); ++i)
      file_names_.push_back(i == *entry ? names.claim_entry() : names.claim(lib_.pages()[i].name));
    // Must be known before rendering too: nav() reads it to decide whether each page links to the
    // search page.
    for (const PageSource& p : lib_.pages()) has_index_ = has_index_ || (p.document && p.document->kind == Kind::Index);

    std::vector<IndexOutline> outlines;
    std::vector<std::pair<std::string, std::string>> pages;
    for (std::size_t i = 0; i < lib_.pages().size(); ++i) {
      Page page = render(i);
      // An index document without entries has an empty outline and so gets no section on the
      // search page.
      if (!page.outline.empty()) outlines.push_back({i, page.title, page.outline});
      pages.emplace_back(file_names_[i], document_html(page));
    }
    // The entry page first, then the others in library order.
    std::stable_partition(pages.begin(), pages.end(), [](const auto& p) { return p.first == "index.html"; });
    for (auto& p : pages) site_.files.push_back(std::move(p));
    if (has_index_) {
      site_.files.emplace_back("search.html", search_html(outlines));
      site_.files.emplace_back("search.js", std::string(search_script()));
    }
    site_.files.emplace_back("style.css", options_.colours.css());
    // The strings were moved out of `pages`, but the vector keeps its length and can still be
    // counted.
    site_.report.pages = pages.size() + (has_index_ ? 1 : 0);
    return std::move(site_);
  }

 private:
  const SiteLibrary lib_;
  // Kept by reference: the caller's options must live until build() has returned.
  const SiteOptions& options_;
  std::vector<std::string> file_names_;
  bool has_index_ = false;
  Site site_;
  std::set<std::string> seen_;

  // The message text itself is the key, so a problem met on several pages in the same words is
  // reported once, in the order of first sight.
  void unresolved(const std::string& what) {
    if (seen_.insert(what).second) site_.report.unresolved.push_back(what);
  }
  // Counts a link each time it is called, so call it just once for each link written. The
  // navigation and the headings of the search page read file_names_ directly and stay out of the
  // count.
  std::string href(std::size_t page) {
    ++site_.report.links;
    return file_names_[page];
  }

  // The code page 437 text of a page as stored, index targets included.
  std::string stored_text(const PageSource& p) {
    if (p.file) {
      const auto bytes = encode_plain_file(*p.file);
      std::string text(bytes.begin(), bytes.end());
      while (!text.empty() && text.back() == '\x1A') text.pop_back();  // end-of-file marks are not read
      return text;
    }
    if (p.document->raw_text) return *p.document->raw_text;
    // Only the text is encoded again: the header as read may hold what the
    // writer would refuse (a long name), and it is not shown.
    Document doc{.kind = p.document->kind, .text = p.document->text, .unlinked_lines = p.document->unlinked_lines};
    doc.name = "text";
    PreparedDocument prepared = prepare_document(doc, [&](const Target& t, const std::string&) -> TargetRef {
      // The volume and offset given here end up in the entry's line; entry_item reads them back
      // with line_target and finds the page again with find_place.
      if (auto page = lib_.find_target(t); page && lib_.pages()[*page].place)
        return {-1, lib_.pages()[*page].place->first, lib_.pages()[*page].place->second};
      return {-1, 0, 0};  // offset 0 names no document: reported where it is shown
    });
    return encode_text(prepared, [](int) { return Placement{}; });
  }

  // A document without links of its own uses those of its parent, one step up only: a parent
  // without links is not followed further. The pointer leads into lib_ and is valid as long as the
  // writer.
  const std::vector<Link>* links_of(const PageSource& p) {
    if (!p.document) return nullptr;
    if (!p.document->links.empty()) return &p.document->links;
    if (!p.document->parent) return nullptr;
    const auto parent = lib_.find_target(*p.document->parent);
    if (!parent || !lib_.pages()[*parent].document) return nullptr;
    return &lib_.pages()[*parent].document->links;
  }

  Mode mode_of(const PageSource& p, const std::vector<Link>* links) {
    if (p.file)
      return p.file->contents || (p.file->raw_text && p.file->raw_text->starts_with("|")) ? Mode::Contents : Mode::Text;
    switch (p.document->kind) {
      case Kind::Menu:
        return Mode::Menu;
      case Kind::Index:
        return Mode::Index;
      case Kind::List:
        return Mode::List;
      case Kind::Text:
        break;
    }
    // A document of kind Text is treated as a menu as soon as one link, its own or the parent's,
    // has a label that does not begin with Z.
    if (links)
      for (const Link& l : *links)
        if (l.label.b0 != 'Z') return Mode::Menu;
    return Mode::Text;
  }

  // What a link's target becomes on the page: a page, the text of a
  // function, or nothing (reported).
  struct Resolved {
    std::optional<std::size_t> page;
    std::string text;       // UTF-8: a page's name, a function's, or the target that leads nowhere
    bool function = false;  // the exit prompt or the previous document
  };
  // Exit and Previous have no page on a static site, so they come back as plain words with
  // `function` set and are not reported. For a target that is not found, the text is the target
  // itself, so that the legend can still show it.
  Resolved resolve(const Target& t, const std::string& where) {
    if (t.type == Target::Type::Exit) return {std::nullopt, "Exit", true};
    if (t.type == Target::Type::Previous) return {std::nullopt, "Previous document", true};
    if (auto page = lib_.find_target(t)) return {page, lib_.pages()[*page].name};
    unresolved(where + " leads to no document (" + t.str() + ")");
    return {std::nullopt, t.str()};
  }

  Page render(std::size_t index) {
    const PageSource& p = lib_.pages()[index];
    const std::vector<Link>* links = links_of(p);
    const Mode mode = mode_of(p, links);
    std::vector<std::string> lines = shown_lines(stored_text(p));
    Page page;
    std::string contents_title;
    if (mode == Mode::Contents && !lines.empty()) {
      // A contents list's first line is its header: "|" and the title.
      contents_title = trimmed(ScreenLine(std::string_view(lines.front()).substr(1), false).text());
      lines.erase(lines.begin());
    }
    std::size_t titles = 0;
    while (titles < lines.size() && is_title_line(lines[titles])) ++titles;

    // Filled by text_line for the heading and the body, then read by legend(), which must
    // therefore run last: a link whose mark is already on the screen is not listed again among the
    // keys.
    std::set<std::size_t> marked;  // links whose mark the text shows
    std::vector<std::string> heading;
    for (std::size_t i = 0; i < titles; ++i) heading.push_back(text_line(p, lines[i], mode, links, marked));
    for (std::size_t i = 0; i < titles; ++i) page.heading += (i ? "\n" : "") + heading[i];
    if (titles) {
      ScreenLine first(lines[0], false);
      first.trim_left();
      first.trim_right();
      // The title is escaped here, in each branch with the function for its encoding: screen text
      // is code page 437, page names are UTF-8. Without title lines, a contents list falls back on
      // its header and other pages on their name.
      page.title = html_cp437(trimmed(first.text()));
    } else {
      page.title = mode == Mode::Contents && !contents_title.empty() ? html_cp437(contents_title) : html_utf8(p.name);
    }
    lines.erase(lines.begin(), lines.begin() + long(titles));
    page.body = mode == Mode::Index || mode == Mode::List || mode == Mode::Contents
                    ? list_body(p, lines, mode, page)
                    : text_body(p, lines, mode, links, marked);
    page.legend = legend(index, links, mode, marked);
    return page;
  }

  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::string text_body(const PageSource& p, const std::vector<std::string>& lines, Mode mode,
                        const std::vector<Link>* links, std::set<std::size_t>& marked) {
    // Lines that add up to nothing, such as a single empty one, give no <pre> at all.
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i)
      body += (i ? "\n" : "") + text_line(p, lines[i], mode, links, marked);
    // A newline right after <pre> is dropped by the parser: one of our own keeps the first line.
    return body.empty() ? "" : "<pre>\n" + body + "</pre>";
  }

  // One shown line; in a menu its link marks lead to their targets.
  std::string text_line(const PageSource& p, const std::string& bytes, Mode mode, const std::vector<Link>* links,
                        std::set<std::size_t>& marked) {
    ScreenLine line(bytes, false);
    line.trim_right();
    std::vector<Anchor> anchors;
    if (mode == Mode::Menu && links) {
      const auto& c = line.cells();
      auto mark_at = [&](std::size_t i) -> std::optional<std::pair<std::size_t, std::size_t>> {
        // "<", one or two letters or digits, ">": the end of the mark and its link.
        if (c[i].code != '<') return std::nullopt;
        std::size_t j = i + 1;
        while (j < c.size() && j - i - 1 < 2 && ascii_alnum(c[j].code)) ++j;
        if (j == i + 1 || j >= c.size() || c[j].code != '>') return std::nullopt;
        // Labels are compared without case, so "<a>" finds the link labelled A, and the first link
        // that fits wins. Key labels are passed over because they are not typed as marks; legend()
        // lists them. A mark that fits no link stays plain text.
        for (std::size_t k = 0; k < links->size(); ++k) {
          const Label& l = (*links)[k].label;
          if (l.is_key()) continue;
          const std::size_t n = l.b1 ? 2 : 1;
          if (n == j - i - 1 && fold(l.b0) == fold(c[i + 1].code) && (n == 1 || fold(l.b1) == fold(c[i + 2].code)))
            return std::pair{j + 1, k};
        }
        return std::nullopt;
      };
      for (std::size_t i = 0; i < c.size(); ++i) {
        const auto mark = mark_at(i);
        if (!mark) continue;
        // The description runs to a double blank or the next mark.
        std::size_t end = mark->first;
        // In "<A1> Setup  more" the mark ends before cell 4 and the double blank begins at cell
        // 10, so the link covers cells 0 to 9. If two blanks follow the mark at once, the link is
        // the mark alone.
        while (end < c.size() && !(c[end].code == ' ' && end + 1 < c.size() && c[end + 1].code == ' ') &&
               !(end > mark->first && mark_at(end)))
          ++end;
        while (end > mark->first && c[end - 1].code == ' ') --end;
        const Link& link = (*links)[mark->second];
        // Noted before the target is looked up, so a mark for Exit or for a missing document also
        // counts as shown and does not come back in the legend.
        marked.insert(mark->second);
        const Resolved r = resolve(link.target, p.name + ": link <" + cp437_to_utf8(label_text(link.label)) + ">");
        if (r.page)
          anchors.push_back({i, end, href(*r.page)});
        else if (!r.function)
          anchors.push_back({i, end, ""});  // shown crossed out
        // The loop's own ++i then goes on at `end`, which keeps the anchors ascending and apart,
        // as render_cells needs.
        i = end - 1;
      }
    }
    return render_cells(line.cells(), anchors);
  }

  // Index, list and contents documents: their entries as lists, other
  // lines as text.
  std::string list_body(const PageSource& p, const std::vector<std::string>& lines, Mode mode, Page& page) {
    std::string body;
    // Entries gather in `outline` and other lines in `text`. Adding to one first flushes the
    // other, so at most one of them holds anything and the parts of the body keep the order of the
    // lines.
    OutlineList outline;
    std::vector<std::string> text;
    auto flush_text = [&] {
      if (text.empty()) return;
      body += "<pre>\n";
      for (std::size_t i = 0; i < text.size(); ++i) body += (i ? "\n" : "") + text[i];
      body += "</pre>\n";
      text.clear();
    };
    auto flush_outline = [&] {
      if (outline.empty()) return;
      const std::string html = outline.finish();
      body += html;
      page.outline += html;
    };
    for (const std::string& l : lines) {
      // Blank lines are dropped here, which also makes sure that l[0] below exists.
      if (l.find_first_not_of(" \r") == std::string::npos) continue;
      const auto b0 = static_cast<uint8_t>(l[0]);
      // A line can be chosen if it begins with 0x1E or with a character above the blank, except
      // "[", which begins a title.
      const bool selectable = b0 == 0x1E || (b0 > 0x20 && b0 != '[');
      // In an index, a line that begins with a blank and three more is an outline entry as well,
      // but not selectable: entry_item shows it without a link and without a report.
      const bool outline_line =
          mode == Mode::Index && l.size() > 4 && (b0 == 0x1E || b0 == ' ') && l.compare(1, 3, "   ") == 0;
      std::optional<std::string> item;
      int level = 0;
      if (mode == Mode::Contents) {
        // The length 5 is given because the set contains a zero byte, which would end a plain C
        // string. The bar counts only if none of the other four bytes comes before it.
        if (const auto bar = l.find_first_of(std::string_view("|\0\r\x14\x1F", 5));
            bar != std::string::npos && l[bar] == '|')
          item = contents_item(p, l, bar);
      } else if (outline_line || (selectable && mode != Mode::Contents)) {
        // Text starts at column 4 and each level indents it by 5: text at column 4 has level 0, at
        // column 9 level 1, at column 14 level 2.
        if (outline_line)
          level = int(l.find_first_not_of(' ', 4) == std::string::npos ? 0 : (l.find_first_not_of(' ', 4) - 4) / 5);
        item = entry_item(p, l, selectable);
      }
      if (item) {
        flush_text();
        outline.add(level, *item);
      } else {
        flush_outline();
        ScreenLine shown(l, mode == Mode::Contents);
        shown.trim_right();
        text.push_back(render_cells(shown.cells()));
      }
    }
    flush_text();
    flush_outline();
    // build() takes any page with an outline into the search page, so lists and contents documents
    // must hand over none.
    if (mode != Mode::Index) page.outline.clear();
    return body;
  }

  std::string entry_item(const PageSource& p, const std::string& l, bool selectable) {
    ScreenLine shown(l, false);
    shown.trim_left();
    shown.trim_right();
    const std::string label = render_cells(shown.cells());
    if (!selectable) return "<span class=\"entry\">" + label + "</span>";
    // stored_text writes offset 0 for a target it could not find. Such an entry reads as a valid
    // pair here, fails in find_place and is reported with its label.
    const auto target = line_target(l);
    const auto page = target ? lib_.find_place(target->first, target->second) : std::nullopt;
    if (!page) {
      const bool separated = l.find_first_of("\x1F\r") != std::string::npos;
      const std::string where =
          target      ? "offset " + std::to_string(target->second) + " of volume " + std::to_string(target->first)
          : separated ? "a target out of range"
                      : "no target";
      unresolved(p.name + ": entry \"" + cp437_to_utf8(trimmed(shown.text())) + "\" leads to no document (" + where +
                 ")");
      return "<span class=\"entry broken\">" + label + "</span>";
    }
    return "<a class=\"entry\" href=\"" + html_utf8(href(*page)) + "\">" + label + "</a>";
  }

  std::string contents_item(const PageSource& p, const std::string& l, std::size_t bar) {
    ScreenLine shown(l, true);
    shown.trim_right();
    const std::string label = render_cells(shown.cells());
    // The file name is the first word after the bar. If nothing ends it, find_first_of gives npos
    // and the length reaches past the end of the line, where substr stops by itself.
    std::size_t s = l.find_first_not_of(' ', bar + 1);
    std::string file = s == std::string::npos ? "" : l.substr(s, l.find_first_of(" \r\n", s) - s);
    const auto page = file.empty() ? std::nullopt : lib_.find_file(cp437_to_utf8(file));
    if (!page) {
      unresolved(p.name + ": entry \"" + cp437_to_utf8(trimmed(shown.text())) + "\" names the file " +
                 cp437_to_utf8(file) + ", which the library does not hold");
      return "<span class=\"entry broken\">" + label + "</span>";
    }
    return "<a class=\"entry\" href=\"" + html_utf8(href(*page)) + "\">" + label + "</a>";
  }

  // Key links, text links the page shows no mark for, and the library's
  // key bindings: "F1 Help".
  std::string legend(std::size_t index, const std::vector<Link>* links, Mode mode,
                     const std::set<std::size_t>& marked) {
    const PageSource& p = lib_.pages()[index];
    // Key links of the document come first and the configuration's bindings after them. A document
    // link without a target is listed crossed out, while such a binding is left out.
    std::vector<std::string> items;
    std::set<uint16_t> keys;
    auto item = [&](const std::string& key, const Resolved& r) {
      const std::string target = r.page ? "<a href=\"" + html_utf8(href(*r.page)) + "\">" + html_utf8(r.text) + "</a>"
                                 : r.function ? "<span>" + html_utf8(r.text) + "</span>"
                                              : "<span class=\"broken\">" + html_utf8(r.text) + "</span>";
      items.push_back("<li><kbd>" + key + "</kbd> " + target + "</li>");
    };
    if (links) {
      for (std::size_t k = 0; k < links->size(); ++k) {
        const Link& l = (*links)[k];
        // Links with a typed label are listed for menus and texts only; in index, list and
        // contents documents they are skipped.
        const bool typed = !l.label.is_key() && (mode == Mode::Menu || mode == Mode::Text);
        if (!l.label.is_key() && (!typed || marked.count(k))) continue;
        const std::string name = l.label.is_key() ? key_name(l.label.key_code()) : cp437_to_utf8(label_text(l.label));
        // Entered even if the link leads nowhere: the document's own key still hides the binding
        // for the same key.
        if (l.label.is_key()) keys.insert(l.label.key_code());
        item(html_utf8(name), resolve(l.target, p.name + ": link " + l.label.str()));
      }
    }
    for (const KeyBinding* k : lib_.bindings(index)) {
      if (keys.count(k->key)) continue;  // the document's own key link comes first
      // The page is not named here, so a faulty binding that many pages share is reported once.
      const std::string where = "key " + key_name(k->key) + " of the configuration";
      Resolved r;
      // "@" before the name asks for a plain file: "@NOTES.TXT" looks up NOTES.TXT and shows that
      // name.
      if (!k->doc.empty() && k->doc.front() == '@') {
        r.page = lib_.find_file(k->doc.substr(1));
        r.text = k->doc.substr(1);
      } else if ((r.page = lib_.find_document(k->doc))) {
        r.text = lib_.pages()[*r.page].name;
      }
      if (!r.page) {
        unresolved(where + " leads to no document (" + k->doc + ")");
        continue;  // the reader takes it for no binding
      }
      item(html_utf8(key_name(k->key)), r);
    }
    if (items.empty()) return "";
    std::string out = "<footer>\n<h2>Keys</h2>\n<ul>\n";
    for (const std::string& i : items) out += i + "\n";
    return out + "</ul>\n</footer>\n";
  }

  // `title` must be HTML already. The empty data: icon keeps browsers from asking for a favicon
  // file. <body> is left open for the caller to close.
  std::string head(const std::string& title) const {
    return "<!DOCTYPE html>\n<html lang=\"" + options_.lang + "\">\n<head>\n<meta charset=\"utf-8\">\n" +
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" + title +
           "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n<link rel=\"icon\" "
           "href=\"data:,\">\n</head>\n<body>\n" +
           nav();
  }

  std::string nav() const {
    std::string n = "<nav aria-label=\"Library\">\n<a href=\"index.html\">Entry</a>\n";
    if (has_index_) n += "<a href=\"search.html\">Search the index</a>\n";
    return n + "</nav>\n";
  }

  std::string document_html(const Page& page) const {
    std::string html = head(page.title) + "<main>\n";
    // Either the title stands above the screen or the heading stands inside it, so a page has one
    // <h1>.
    if (page.heading.empty()) html += "<h1>" + page.title + "</h1>\n";
    html += "<div class=\"screen\">\n";
    if (!page.heading.empty()) html += "<h1>" + page.heading + "</h1>\n";
    html += page.body;
    // text_body ends in </pre> without a newline and list_body ends with one; this evens them out.
    if (!page.body.empty() && page.body.back() != '\n') html += "\n";
    html += "</div>\n</main>\n" + page.legend + "</body>\n</html>\n";
    return html;
  }

  // The outlines go in as rendered for their own pages. Their links still work because all files
  // of the site lie in one folder, and they are not counted again.
  std::string search_html(const std::vector<IndexOutline>& outlines) const {
    std::string html = head("Search the index") + "<main>\n<h1>Search the index</h1>\n" +
                       "<form id=\"search\" role=\"search\" action=\"search.html\">\n" +
                       "<label for=\"q\">Words to find</label>\n<input type=\"search\" id=\"q\" name=\"q\">\n" +
                       "<button type=\"submit\">Search</button>\n</form>\n" +
                       "<p id=\"status\" role=\"status\" aria-live=\"polite\"></p>\n";
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      const std::string id = "index-" + std::to_string(i + 1);
      html += "<section class=\"index\" aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\"><a href=\"" +
              html_utf8(file_names_[outlines[i].page]) + "\">" + outlines[i].title + "</a></h2>\n" + outlines[i].html +
              "</section>\n";
    }
    return html + "</main>\n<script src=\"search.js\"></script>\n</body>\n</html>\n";
  }
};

}  // namespace

Site build_site(const ReadLibrary& library, const SiteOptions& options) { return SiteWriter(library, options).build(); }

WrittenSite write_site(const fs::path& config, const fs::path& out, const SiteOptions& options, bool force) {
  std::error_code ec;
  // Checked before the library is read, so a refused folder costs no work. If the folder cannot be
  // examined, is_empty gives false and it is treated as not empty.
  if (!force && fs::exists(out, ec) && !fs::is_empty(out, ec))
    throw BuildError(out.string() + ": folder is not empty (use --force to write into it)");
  const ReadLibrary read = read_library(config);
  Site site = build_site(read, options);
  // The spans point into the strings of site.files, so `site` must stay unchanged until the files
  // are written; only then is the report moved out.
  std::vector<std::pair<std::string, std::span<const uint8_t>>> files;
  for (const auto& [name, text] : site.files)
    files.emplace_back(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  write_files_atomically(out, files);
  return {std::move(site.report), read.warnings};
}

}  // namespace hdx::html
