// hdxbuild html on small libraries made with the writer library: each is
// written to a folder, read back as `hdxbuild html` reads it, and turned
// into a site whose pages are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include "hdx/extract.h"
#include "hdx/library.h"
#include "html/html_text.h"
#include "html/outline_list.h"
#include "html/page_names.h"
#include "html/screen_line.h"
#include "html/site_colours.h"
#include "html/site_writer.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;
using hdx::html::Site;

// Holds a finished site and finds its files by name, so that a test can look at one page at a
// time.
struct Built {
  Site site;
  // Returns a reference into site.files, so the Built must live as long as the reference is used.
  // A chained call on a temporary works because the temporary lives to the end of the full
  // expression.
  const std::string& page(const std::string& name) const {
    for (const auto& [n, text] : site.files)
      if (n == name) return text;
    // Throwing with the name makes a missing page fail as such, not as a search in an empty text.
    throw std::out_of_range("no file " + name);
  }
  // Looks only at the names; unlike page() it gives false for a file that is absent.
  bool has(const std::string& name) const {
    return std::any_of(site.files.begin(), site.files.end(), [&](const auto& f) { return f.first == name; });
  }
};

// Takes the library through the disk on purpose: it is written, read back from lib.cfg and only
// then built, so the tests cover what the writer stores and the reader recovers. The base name
// "lib" is what makes the file lib.cfg.
Built site_of(const hdx::Library& lib, const hdx::html::SiteOptions& options = {}) {
  probe::TempDir dir("html");
  hdx::write_library(lib, dir.path(), {.base_name = "lib"});
  return {hdx::html::build_site(hdx::read_library(dir.path() / "lib.cfg"), options)};
}

// A library of one volume whose entry document is `main`.
hdx::Library library_with(hdx::Document main) {
  hdx::Library lib;
  // The name is copied here, before the document is moved into the volume; afterwards main must
  // not be read.
  lib.entry = main.name;
  lib.add_domain("docs", main.name).add_volume(1, "docs.ddb").add_document(std::move(main));
  return lib;
}

// Collects the targets of <a> elements in page order, repeats included. The pattern asks for "<a "
// first, so an href on another element, such as a stylesheet link, is not counted, and it lets
// other attributes such as class stand before the href.
std::vector<std::string> hrefs(const std::string& html) {
  // Static, so the expression is compiled once and not for each page.
  static const std::regex href("<a [^>]*href=\"([^\"]*)\"");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// Checks in two steps: a rule that holds for all 256 byte values, then a table of exact results
// for chosen ones.
TEST(HtmlText, EveryByteIsEscapedOrShownAsItsGlyph) {
  for (int b = 0; b < 256; ++b) {
    const std::string cell = hdx::html::html_cell(uint8_t(b));
    SCOPED_TRACE(b);
    ASSERT_FALSE(cell.empty());
    // A cell that starts with an ampersand has to be one of the five escapes; a bare ampersand
    // fails here.
    if (cell.front() == '&') {
      EXPECT_TRUE(cell == "&lt;" || cell == "&gt;" || cell == "&amp;" || cell == "&quot;" || cell == "&#39;") << cell;
      continue;
    }
    for (char c : cell) {
      // Unsigned, because bytes of a multi-byte glyph would be negative in a signed char and fail
      // the comparison with 0x20.
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F && c != '<' && c != '>' && c != '"' && c != '\'') << "raw byte " << int(u);
    }
  }
  // The ends of the range are cases of their own: byte 0x00 becomes a plain space and 0xFF a
  // no-break space.
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {'<', "&lt;"}, {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&#39;"}, {0x00, " "},
      {0x01, "☺"},   {0x0A, "◙"},    {0x1B, "←"},     {0x7F, "⌂"},     {0x80, "Ç"},
      {0x82, "é"},   {0xC9, "╔"},    {0xCD, "═"},     {0xE1, "ß"},     {0xFF, "\u00A0"},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(hdx::html::html_cell(code), want) << int(code);
  // html_utf8 takes a whole text and still turns the control byte 0x01 at its end into a glyph.
  EXPECT_EQ(hdx::html::html_utf8("a<b & \"c\" 'd'\x01"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;☺");
}

// Checks the text and the highlight of each line separately, since the two come from the same
// cells.
TEST(ScreenLine, MarkupBecomesCellsAsTheReaderShowsThem) {
  struct Case {
    std::string bytes;
    bool bar_ends;
    std::string text;
    std::string highlighted;  // 'x' under highlighted cells
  };
  // Brackets become blank cells that belong to the highlight: "a [word] b" gives "a  word  b" with
  // cells 2 to 7 marked, four letters and two blanks. A backslash makes the next bracket plain
  // text, and a backspace takes away the cell before it. The literal after \x1F is split because a
  // hex escape would swallow the digits that follow, and the length 12 keeps the text after the
  // NUL byte.
  const std::vector<Case> cases = {
      {"a [word] b", false, "a  word  b", "  xxxxxx"},
      {"\\[not\\] marked", false, "[not] marked", ""},
      {"ab\bc", false, "ac", ""},
      {"\x1E   entry\x1F"
       "12,3",
       false, "    entry", ""},
      {std::string("x\xFAy"), false, "x y", ""},
      {"shown\rhidden", false, "shown", ""},
      {"shown\x14hidden", false, "shown", ""},
      {std::string("shown\0hidden", 12), false, "shown", ""},
      {"Chapter one|  ch1.txt", true, "Chapter one", ""},
      {"a|b", false, "a|b", ""},
      {"\\", false, "", ""},
  };
  for (const Case& c : cases) {
    // The second argument decides whether a bar ends the line: "Chapter one|  ch1.txt" stops at
    // the bar with true, while "a|b" is kept whole with false.
    const hdx::html::ScreenLine line(c.bytes, c.bar_ends);
    EXPECT_EQ(line.text(), c.text) << c.bytes;
    std::string marks;
    // One mark per cell, with blanks at the end cut off, so an expected string stops at the last
    // highlighted cell and is empty when nothing is highlighted.
    for (const auto& cell : line.cells()) marks.push_back(cell.highlight ? 'x' : ' ');
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    EXPECT_EQ(marks, c.highlighted) << c.bytes;
  }
}

// Puts nearly every byte value into one document and looks for runs of neighbouring glyphs, which
// also shows that no byte in a run was dropped or moved.
TEST(HtmlSite, TextIsEscapedAndControlBytesShowTheirGlyphs) {
  std::string raw = "<b> & \"quoted\" 'single'\r\n";
  // The bytes left out act on the line instead of showing a glyph: backspace, the line ends, 0x14,
  // and the pair 0x1E and 0x1F around an index entry. The loop starts at 1 because a NUL ends a
  // line.
  for (int b = 1; b < 0x20; ++b)
    if (b != 0x08 && b != 0x0A && b != 0x0D && b != 0x14 && b != 0x1E && b != 0x1F) raw.push_back(char(b));
  raw += "\x7F\r\n";
  // 0xFA is left out because it is shown as a blank, not as a glyph of its own.
  for (int b = 0x80; b < 0x100; ++b)
    if (b != 0xFA) raw.push_back(char(b));
  raw += "\r\n";
  const Built b = site_of(library_with({.name = "Main", .raw_text = raw}));
  const std::string& page = b.page("index.html");
  EXPECT_NE(page.find("&lt;b&gt; &amp; &quot;quoted&quot; &#39;single&#39;"), std::string::npos) << page;
  // Byte 0x08 is not in the text, so the glyph of 0x09 comes straight after that of 0x07.
  EXPECT_NE(page.find("☺☻♥♦♣♠•○"), std::string::npos);  // 0x01-0x07, 0x09
  EXPECT_NE(page.find("↑↓→←∟↔"), std::string::npos);    // 0x18-0x1D
  EXPECT_NE(page.find("⌂"), std::string::npos);
  EXPECT_NE(page.find("ÇüéâäàåçêëèïîìÄÅ"), std::string::npos);
  EXPECT_NE(page.find("░▒▓│┤"), std::string::npos);
  EXPECT_NE(page.find("αßΓπΣσµτ"), std::string::npos);
  // Checks the whole page, markup included. Bytes from 0x80 up pass because they are parts of
  // UTF-8 glyphs.
  for (char c : page) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || c == '\n') << "a raw control byte " << int(u) << " in the page";
  }
  // A plain document without links must leave the report empty.
  EXPECT_EQ(b.site.report.unresolved, std::vector<std::string>{});
}

// Every kind of target a library has: documents by name and by qualified
// name, functions, key links, a parent's links, index and list entries,
// contents entries, plain files and key bindings.
TEST(HtmlSite, LinksOfEveryKindLeadToTheirPages) {
  // Two domains are needed so that a qualified name such as **(more)Other has somewhere else to
  // lead, and so that a domain's keys can be told from the library's.
  hdx::Library lib;
  lib.entry = "Main";
  // Keys are bound at two levels: F1 and F3 for the whole library, F2 for the domain "docs" only.
  lib.keys.push_back({hdx::key_code("F1"), "**Help"});
  lib.keys.push_back({hdx::key_code("F3"), "@contents.lst"});
  auto& dom = lib.add_domain("docs", "Main");
  dom.keys.push_back({hdx::key_code("F2"), "Glossary"});
  auto& vol = dom.add_volume(1, "docs.ddb");
  // A, B, C and X have marks in the text, while <F4>, <F5> and Z have none. Links without a mark
  // can only be reached through the legend of keys, which is where the checks below look for them.
  vol.add_document({.name = "Main",
                    .kind = hdx::Kind::Menu,
                    .links = {{"A", "Help"},
                              {"B", "**(more)Other"},
                              {"C", "Topics"},
                              {"X", hdx::Target::exit()},
                              {"<F4>", hdx::Target::previous()},
                              {"<F5>", "Glossary"},
                              {"Z", "Help"}},
                    .text = "[Main menu]\n\n  <A> Help here  the help\n  <B> Other\n  <C> Topics\n  <X> Exit\n"});
  vol.add_document({.name = "Help", .parent = hdx::Target("Main"), .text = "[Help]\nThe help.\n"});
  // The entries cover a local name, a qualified name in the other domain, and a heading without a
  // target, which must stay plain text.
  vol.add_document({.name = "Topics",
                    .kind = hdx::Kind::Index,
                    .text = "[Topics]\n\n- Help -> Help\n  - Other things -> **(more)Other\n- Heading\n"});
  vol.add_document({.name = "Glossary", .kind = hdx::Kind::List, .text = "[Glossary]\n- Term: meaning -> Help\n"});
  lib.add_domain("more", "Other").add_volume(2, "more.ddb").add_document({.name = "Other", .text = "Other.\n"});
  // A contents file names plain files, not documents, so its entry leads to the page made for
  // readme.txt.
  lib.plain_files.push_back(
      {.name = "contents.lst", .contents = true, .title = "Files", .text = "- Read me -> readme.txt\n"});
  lib.plain_files.push_back({.name = "readme.txt", .text = "Read me.\n"});
  const Built b = site_of(lib);

  const std::string& main = b.page("index.html");
  // The link covers the mark and the label up to the first double space; "  the help" stays
  // outside the <a>.
  EXPECT_NE(main.find("<a href=\"help.html\">&lt;A&gt; Help here</a>  the help"), std::string::npos) << main;
  EXPECT_NE(main.find("<a href=\"other.html\">&lt;B&gt; Other</a>"), std::string::npos);
  EXPECT_NE(main.find("<a href=\"topics.html\">&lt;C&gt; Topics</a>"), std::string::npos);
  EXPECT_NE(main.find("  &lt;X&gt; Exit"), std::string::npos) << "a function is shown as text";
  // A key bound to a function gets a description in a <span>, since a page has nothing to link it
  // to.
  EXPECT_NE(main.find("<li><kbd>F4</kbd> <span>Previous document</span></li>"), std::string::npos);
  EXPECT_NE(main.find("<li><kbd>F5</kbd> <a href=\"glossary.html\">Glossary</a></li>"), std::string::npos);
  EXPECT_NE(main.find("<li><kbd>Z</kbd> <a href=\"help.html\">Help</a></li>"), std::string::npos)
      << "a link without a mark is in the legend";
  // F1, F2 and F3 come from the library and domain bindings, and appear on the main page beside
  // the document's own keys.
  EXPECT_NE(main.find("<li><kbd>F1</kbd> <a href=\"help.html\">Help</a></li>"), std::string::npos);
  EXPECT_NE(main.find("<li><kbd>F2</kbd> <a href=\"glossary.html\">Glossary</a></li>"), std::string::npos);
  EXPECT_NE(main.find("<li><kbd>F3</kbd> <a href=\"contents-lst.html\">contents.lst</a></li>"), std::string::npos);

  // Help has no links of its own: it takes its parent's, so F5 works there too.
  EXPECT_NE(b.page("help.html").find("<kbd>F5</kbd> <a href=\"glossary.html\">"), std::string::npos);
  // An outline entry is a link with class "entry" when it has a target and a span with the same
  // class when it has none.
  EXPECT_NE(b.page("topics.html").find("<a class=\"entry\" href=\"other.html\">Other things</a>"), std::string::npos);
  EXPECT_NE(b.page("topics.html").find("<span class=\"entry\">Heading</span>"), std::string::npos);
  EXPECT_NE(b.page("glossary.html").find("<a class=\"entry\" href=\"help.html\">Term: meaning</a>"), std::string::npos);
  EXPECT_NE(b.page("contents-lst.html").find("<a class=\"entry\" href=\"readme-txt.html\">Read me</a>"),
            std::string::npos);
  // The other volume's domain binds nothing: only the library's keys there.
  EXPECT_EQ(b.page("other.html").find("<kbd>F2</kbd>"), std::string::npos);

  // Gathers all file names first, because a page may link to one that comes later in the list.
  std::set<std::string> names;
  for (const auto& f : b.site.files) names.insert(f.first);
  std::size_t links = 0;
  for (const auto& [name, text] : b.site.files)
    for (const std::string& h : hrefs(text)) {
      // A link has to name a file of the site exactly; a target outside the site or with a
      // fragment would fail here.
      EXPECT_TRUE(names.count(h)) << name << " links to " << h;
      ++links;
    }
  EXPECT_GT(b.site.report.links, 0u);
  // Pages also carry links that the report need not count, such as the navigation, so the count in
  // the report is an upper-bounded figure and not an equal one.
  EXPECT_LE(b.site.report.links, links);
  EXPECT_TRUE(b.site.report.unresolved.empty());
  EXPECT_TRUE(b.has("search.html") && b.has("search.js") && b.has("style.css"));
}

// The entries lead to the document itself, so the href is index.html throughout and the test is
// about the nesting alone.
TEST(HtmlSite, AnOutlineThreeLevelsDeepBecomesNestedLists) {
  const Built b = site_of(library_with({.name = "Index",
                                        .kind = hdx::Kind::Index,
                                        .text = "[Index]\n\n- Animals -> Index\n  - Dogs -> Index\n"
                                                "    - Breeds -> Index\n  - Cats -> Index\n- Plants\n"}));
  // A deeper list opens inside the <li> of its parent, before that item is closed. After Breeds
  // one list closes, so that Cats stands beside Dogs; after Cats another closes, so that Plants
  // stands beside Animals.
  const std::string want =
      "<ul class=\"outline\">\n"
      "<li><a class=\"entry\" href=\"index.html\">Animals</a>\n<ul>\n"
      "<li><a class=\"entry\" href=\"index.html\">Dogs</a>\n<ul>\n"
      "<li><a class=\"entry\" href=\"index.html\">Breeds</a></li>\n</ul></li>\n"
      "<li><a class=\"entry\" href=\"index.html\">Cats</a></li>\n</ul></li>\n"
      "<li><span class=\"entry\">Plants</span></li>\n</ul>\n";
  EXPECT_NE(b.page("index.html").find(want), std::string::npos) << b.page("index.html");
  // Compares the same string again, so the outline on the search page may not differ by even a
  // line break.
  EXPECT_NE(b.page("search.html").find(want), std::string::npos) << "the search page holds the same outline";
}

// Drives OutlineList directly with levels that jump, which an ordinary outline seldom has.
TEST(OutlineList, ALevelSkippedGetsAnEmptyItemAndDeepLevelsStopAtNine) {
  hdx::html::OutlineList o;
  o.add(0, "A");
  // Going from level 0 to level 2 skips level 1. A <ul> may hold only <li> elements, so an empty
  // item is put in to carry the inner list.
  o.add(2, "C");
  // Returning to level 0 has to close both open lists before D is added.
  o.add(0, "D");
  EXPECT_EQ(o.finish(),
            "<ul class=\"outline\">\n<li>A\n<ul>\n<li>\n<ul>\n<li>C</li>\n</ul></li>\n</ul></li>\n"
            "<li>D</li>\n</ul>\n");
  // finish() leaves the object empty, which is why it can take the second outline below.
  EXPECT_TRUE(o.empty());
  o.add(0, "top");
  // Levels 0 to 12 are added, but the levels beyond 9 go into the list of level 9: levels 0 to 9
  // give ten lists, not thirteen.
  for (int level = 1; level <= 12; ++level) o.add(level, "x");
  const std::string deep = o.finish();
  std::size_t lists = 0;
  // "<ul" finds the outer list with its class as well as the plain inner ones, and does not match
  // a closing tag.
  for (std::size_t at = deep.find("<ul"); at != std::string::npos; at = deep.find("<ul", at + 1)) ++lists;
  EXPECT_EQ(lists, 10u) << deep;
}

TEST(HtmlSite, BrokenLinksAreReportedAndLinkNowhere) {
  // Breaks a link in each place it can stand: <A> with a mark in the text, <F9> in the legend
  // only, and an entry in a contents file.
  hdx::Library lib = library_with({.name = "Main",
                                   .kind = hdx::Kind::Menu,
                                   .links = {{"A", hdx::Target::raw(7, 12345)}, {"<F9>", hdx::Target::raw(1, 99)}},
                                   .text = "[Main]\n  <A> Lost\n"});
  lib.plain_files.push_back({.name = "files.lst", .contents = true, .title = "Files", .text = "- Gone -> gone.txt\n"});
  lib.keys.push_back({hdx::key_code("F3"), "@files.lst"});
  const Built b = site_of(lib);
  // The order counts as well: the document's links come in the order they were given, followed by
  // the contents file.
  EXPECT_EQ(
      b.site.report.unresolved,
      (std::vector<std::string>{"Main: link <A> leads to no document (raw(7,12345))",
                                "Main: link <F9> leads to no document (raw(1,99))",
                                "files.lst: entry \"Gone\" names the file gone.txt, which the library does not hold"}));
  const std::string& main = b.page("index.html");
  // A broken link keeps its mark and label but is a <span>, so the reader still sees the line in
  // full.
  EXPECT_NE(main.find("<span class=\"broken\">&lt;A&gt; Lost</span>"), std::string::npos) << main;
  // With no mark and no document there is no title to show, so the legend shows the target itself.
  EXPECT_NE(main.find("<kbd>F9</kbd> <span class=\"broken\">raw(1,99)</span>"), std::string::npos);
  EXPECT_NE(b.page("files-lst.html").find("<span class=\"entry broken\">Gone</span>"), std::string::npos);
  // Leaves room for the navigation and the F3 key; a broken target made into an <a> would raise
  // the count.
  for (const auto& [name, text] : b.site.files) EXPECT_TRUE(hrefs(text).size() <= 3) << name;
}

// As when the reader follows a link: the user's copy of a document stands in
// for the library's; a copy of a name the library lacks is a page of its own.
TEST(HtmlSite, UserCopiesAreShownInPlaceOfTheLibrarysDocuments) {
  // Covers both sorts of user document: Notes shares its name with a document of the library, and
  // Extra does not.
  hdx::Library lib;
  lib.entry = "Main";
  lib.add_domain("user", "Main").add_volume(0, "norvale.ddb");
  auto& vol = lib.add_domain("docs", "Main").add_volume(1, "docs.ddb");
  vol.add_document(
      {.name = "Main", .kind = hdx::Kind::Menu, .links = {{"A", "Notes"}}, .text = "[Main]\n  <A> Notes\n"});
  vol.add_document({.name = "Notes", .text = "The library's notes.\n"});
  lib.user_documents.push_back({.name = "Notes", .text = "My own notes.\n"});
  lib.user_documents.push_back({.name = "Extra", .text = "Only mine.\n"});
  lib.plain_files.push_back({.name = "eof.txt", .raw_text = "Text\r\n\x1A\x1A"});
  lib.keys.push_back({hdx::key_code("F3"), "@eof.txt"});
  const Built b = site_of(lib);
  // The two checks belong together: the user's text must be there and the library's must be gone,
  // so showing both on one page would fail.
  EXPECT_NE(b.page("notes.html").find("My own notes."), std::string::npos);
  EXPECT_EQ(b.page("notes.html").find("The library's notes."), std::string::npos);
  EXPECT_NE(b.page("extra.html").find("Only mine."), std::string::npos);
  // The 0x1A bytes at the end of the file and the line end before them are dropped. Inside a text
  // 0x1A would be shown as an arrow.
  EXPECT_NE(b.page("eof-txt.html").find("<pre>\nText</pre>"), std::string::npos) << b.page("eof-txt.html");
}

// Texts kept as they stand may hold any bytes: targets too long for their
// numbers, an entry whose target is gone (patched into the volume, which the
// writer would refuse to write).
TEST(HtmlSite, HostileIndexLinesAreReportedNotFollowed) {
  // Each entry is 0x1E, a label, 0x1F and then "offset,volume". Far has an offset with too many
  // digits, Volume a volume number out of range, and Gone a well-formed target where no document
  // starts.
  const std::string raw = std::string("[Index]\r\n") + "\x1E   Far\x1F" + "99999999999999999999,1\r\n" +
                          "\x1E   Volume\x1F" + "12,999999\r\n" + "\x1E   None\x1F" + "0,0\r\n" + "\x1E   Gone\x1F" +
                          "5,1\r\n";
  // Does the steps of site_of by hand, because the volume has to be changed between writing and
  // reading.
  probe::TempDir dir("html-hostile");
  hdx::write_library(library_with({.name = "Index", .kind = hdx::Kind::Index, .raw_text = raw}), dir.path(),
                     {.base_name = "lib"});
  std::string volume;
  {
    // The inner block closes the input before the same file is opened again for writing.
    std::ifstream in(dir.path() / "docs.ddb", std::ios::binary);
    volume.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The literal is split so that the hex escape does not take the 0 after it as a further digit.
  const auto at = volume.find(
      "None\x1F"
      "0,0");
  ASSERT_NE(at, std::string::npos);
  // The pattern is 8 bytes long (4 letters, 0x1F and "0,0") and so is its replacement. Equal
  // length keeps every later byte of the volume at its offset; a shorter one would damage more
  // than this entry.
  volume.replace(at, 8, "None    ");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // read_library opens the file.
  std::ofstream(dir.path() / "docs.ddb", std::ios::binary) << volume;
  const Site site = hdx::html::build_site(hdx::read_library(dir.path() / "lib.cfg"), {});
  // Numbers too large to be a target are reported without a position; the others with the offset
  // and volume they resolve to. None has lost its target and is reported as offset 0 of volume 0.
  EXPECT_EQ(site.report.unresolved,
            (std::vector<std::string>{"Index: entry \"Far\" leads to no document (a target out of range)",
                                      "Index: entry \"Volume\" leads to no document (a target out of range)",
                                      "Index: entry \"None\" leads to no document (offset 0 of volume 0)",
                                      "Index: entry \"Gone\" leads to no document (offset 5 of volume 1)"}));
  for (const auto& [name, text] : site.files) {
    if (name == "index.html") {
      // An exact count: if one of the four entries had become a link, there would be more than
      // two.
      EXPECT_EQ(hrefs(text).size(), 2u) << "the navigation only";
    }
  }
}

// An index line the line cursor can select but that leads nowhere: the
// reader shows it, so the site shows it, as an entry that leads nowhere.
TEST(HtmlSite, AnUnlinkedIndexLineIsShownAndReported) {
  // "Stray line" has neither a dash nor a target, so unlinked_lines is set for the library to hold
  // it as it stands.
  const Built b = site_of(library_with({.name = "Index",
                                        .kind = hdx::Kind::Index,
                                        .text = "[Index]\n- Here -> Index\nStray line\n",
                                        .unlinked_lines = true}));
  EXPECT_NE(b.page("index.html").find("<span class=\"entry broken\">Stray line</span>"), std::string::npos)
      << b.page("index.html");
  // Only the stray line is reported. The entry Here leads to the index itself and resolves.
  EXPECT_EQ(b.site.report.unresolved,
            std::vector<std::string>{"Index: entry \"Stray line\" leads to no document (offset 0 of volume 0)"});
}

// Whatever bytes a text holds, marks and highlights crossing each other
// included, the page is valid UTF-8 without control bytes and its elements
// nest: each <a> and <span> is closed, and no <a> holds another.
TEST(HtmlSite, AnyBytesGiveWellFormedPages) {
  // The seed is fixed, so each run makes the same forty texts and a failing round can be repeated
  // by its number.
  std::mt19937 random(20261224);
  // These pieces mean something to the parser. Random bytes alone would seldom form a whole mark
  // such as <A>, let alone one crossing a highlight.
  const std::string pieces[] = {"<A>", "<B>", "[", "]", "\\", "\b", "  ", "\x1E", "\x1F", "|", "&", "\"", "<"};
  for (int round = 0; round < 40; ++round) {
    std::string raw;
    for (int line = 0; line < 8; ++line) {
      for (int k = 0; k < 12; ++k) {
        // About half the additions are pieces and half are single bytes of any value, including
        // NUL and bytes that are not valid UTF-8.
        if (random() % 2)
          raw += pieces[random() % std::size(pieces)];
        else
          raw.push_back(char(random() % 256));
      }
      raw += "\r\n";
    }
    // Removes the line feeds just added as well as the random ones; the carriage returns stay.
    std::erase(raw, '\n');  // lines end only where we say
    std::string lines;
    // Cutting every 26 bytes pays no heed to the pieces, so a mark or a highlight may be split
    // over two lines and left unclosed in both.
    for (std::size_t at = 0; at < raw.size(); at += 26) lines += raw.substr(at, 26) + "\n";
    // A leads to a document and B does not, so the pages hold both <a> elements and broken <span>
    // elements.
    hdx::Library lib = library_with({.name = "Main",
                                     .kind = hdx::Kind::Menu,
                                     .links = {{"A", "Main"}, {"B", hdx::Target::raw(3, 3)}},
                                     .raw_text = lines});
    const Built b = site_of(lib);
    const std::string& page = b.page("index.html");
    SCOPED_TRACE(round);
    std::size_t i = 0;
    while (i < page.size()) {  // valid UTF-8, no control byte but the line feed
      const auto c = static_cast<unsigned char>(page[i]);
      // The first byte tells how many follow: none below 0x80, one for 110xxxxx, two for 1110xxxx.
      // For example 0xE2 shifted right by 4 is 14, so two more bytes must come. Anything else
      // gives -1 and fails, a stray continuation byte included.
      const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : -1;
      ASSERT_GE(extra, 0) << "byte " << int(c) << " at " << i;
      ASSERT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int(c);
      // Each following byte must have the form 10xxxxxx. A sequence cut off at the end of the page
      // meets the string's terminating NUL, fails, and leaves the test before reading further.
      for (int k = 1; k <= extra; ++k) ASSERT_EQ(static_cast<unsigned char>(page[i + std::size_t(k)]) & 0xC0, 0x80);
      i += std::size_t(extra) + 1;
    }
    // A stack of the elements now open: an opening tag is pushed, and a closing tag must match the
    // last one pushed.
    std::vector<std::string> open;
    // The space or > after the name keeps longer element names that begin with "a" from matching.
    static const std::regex tag("<(/?)(a|span)[ >]");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[2];
      if ((*it)[1] == "/") {
        ASSERT_FALSE(open.empty());
        ASSERT_EQ(open.back(), name);
        open.pop_back();
      } else {
        // Looks through the whole stack, so an <a> is also caught when a <span> stands between it
        // and the outer one.
        ASSERT_FALSE(name == "a" && std::count(open.begin(), open.end(), "a")) << "an <a> inside an <a>";
        open.push_back(name);
      }
    }
    // What is left on the stack was opened but never closed.
    EXPECT_TRUE(open.empty());
  }
}

// Ties two results together: the damage is noticed as a BuildError, and it is noticed before the
// output folder is created.
TEST(HtmlSite, ADamagedVolumeIsRefusedAndNothingIsWritten) {
  probe::TempDir dir("html-damaged");
  hdx::write_library(library_with({.name = "Main", .text = "[Main]\n"}), dir.path() / "lib", {.base_name = "lib"});
  // Changes only the length of the volume; lib.cfg stays as it was written.
  fs::resize_file(dir.path() / "lib" / "docs.ddb", 600);
  EXPECT_THROW(hdx::html::write_site(dir.path() / "lib" / "lib.cfg", dir.path() / "site", {}, false), hdx::BuildError);
  EXPECT_FALSE(fs::exists(dir.path() / "site"));
}

// Each call of site_of writes, reads and builds anew, so anything that varies between runs, such
// as a folder path getting into a page, would make the two differ.
TEST(HtmlSite, TheSameLibraryGivesTheSameBytes) {
  hdx::Library lib = library_with(
      {.name = "Main", .kind = hdx::Kind::Menu, .links = {{"A", "Second"}}, .text = "[Main]\n  <A> Second\n"});
  lib.domains[0].volumes[0].add_document({.name = "Second", .text = "Two.\n"});
  // Compares names, contents and the order of the files.
  EXPECT_EQ(site_of(lib).site.files, site_of(lib).site.files);
}

TEST(HtmlSite, LanguageAndColoursComeFromTheOptions) {
  // A library with one document is enough, since the language and the colours do not depend on its
  // text.
  const hdx::Library lib = library_with({.name = "Main", .text = "[Main]\n"});
  EXPECT_NE(site_of(lib).page("index.html").find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(site_of(lib, {.lang = "pt-BR"}).page("index.html").find("<html lang=\"pt-BR\">"), std::string::npos);
  // The language is placed inside a quoted attribute. This value would close the attribute and
  // begin an element, so it is refused with an error.
  EXPECT_THROW(site_of(lib, {.lang = "en\"><script>"}), hdx::BuildError);

  probe::TempDir dir("colours");
  // Nine values of two bytes each, low byte first. The length 18 is given because the text holds
  // NUL bytes and would otherwise end after the first value.
  const std::string words = std::string("\x1E\0\x4F\0\x07\0\x01\0\x07\0\x07\0\x2E\0\x0C\0\x07\0", 18);
  // The second file is one byte short of the 18 that are required.
  dir.write({{"colors.hdx", words}, {"short.hdx", words.substr(0, 17)}});
  const auto colours = hdx::html::SiteColours::from_file(dir.path() / "colors.hdx");
  const std::string css = colours.css();
  // The high hex digit of a colour is the background and the low one the text: 1E is background 1,
  // #0000aa, with text E, #ffff55.
  EXPECT_NE(
      css.find(".screen { width: 80ch; max-width: 100%; overflow-x: auto; color: #ffff55; background-color: #0000aa;"),
      std::string::npos)
      << css;  // main 1E: yellow on blue
  // By the same rule 4F gives F, white, on 4, red.
  EXPECT_NE(css.find(".hl { color: #ffffff; background-color: #aa0000; }"), std::string::npos);  // 4F
  EXPECT_NE(css.find("html { background-color: #0000aa; }"),
            std::string::npos);  // the border is the low four bits: 01 blue
  EXPECT_NE(css.find("a:hover, a:focus { outline: none; color: #ff5555; background-color: #000000; }"),
            std::string::npos);  // cursor select 0C
  // A default-constructed SiteColours needs no file: 70 is text 0, black, on background 7, light
  // grey.
  EXPECT_NE(hdx::html::SiteColours().css().find(".hl { color: #000000; background-color: #aaaaaa; }"),
            std::string::npos);  // the reader's default highlight 70
  EXPECT_THROW(hdx::html::SiteColours::from_file(dir.path() / "short.hdx"), hdx::BuildError);
}

// All names are claimed from one PageNames, so the order of the table matters: "cats" gets -2 only
// because "Cats" came before it.
TEST(PageNames, NamesAreSafeOnEveryFileSystemAndUnique) {
  hdx::html::PageNames names;
  // Names are compared in lower case, since some file systems do not tell Cats from cats. "Index"
  // and "search" get a number on first use because those file names are kept for the site. CON and
  // lpt1 are device names on Windows. A run of other characters becomes one dash, with none at
  // either end, so "a:b*c?" gives a-b-c; "***" leaves nothing and falls back to page; 80 letters
  // are cut to 48.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Cats", "cats.html"},       {"cats", "cats-2.html"},
      {"CATS", "cats-3.html"},     {"Index", "index-2.html"},
      {"search", "search-2.html"}, {"CON", "con-page.html"},
      {"lpt1", "lpt1-page.html"},  {"../etc/passwd", "etc-passwd.html"},
      {"a:b*c?", "a-b-c.html"},    {"Café crème", "caf-cr-me.html"},
      {"***", "page.html"},        {std::string(80, 'x'), std::string(48, 'x') + ".html"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(names.claim(name), want) << name;
  // The entry page still gets index.html after a document named "Index" has been claimed.
  EXPECT_EQ(names.claim_entry(), "index.html");
}

// Writes to the same folder three times: into a new one, again without force, and again with it.
TEST(HtmlSite, WritingRefusesAFolderInUseAndWritesTheWholeSite) {
  probe::TempDir dir("html-write");
  hdx::write_library(library_with({.name = "Main", .text = "[Main]\n"}), dir.path() / "lib", {.base_name = "lib"});
  const fs::path out = dir.path() / "site";
  // The folder does not exist yet; write_site makes it. The last argument is the force flag.
  const auto written = hdx::html::write_site(dir.path() / "lib" / "lib.cfg", out, {}, false);
  EXPECT_EQ(written.report.pages, 1u);
  EXPECT_TRUE(fs::exists(out / "index.html") && fs::exists(out / "style.css"));
  EXPECT_THROW(hdx::html::write_site(dir.path() / "lib" / "lib.cfg", out, {}, false), hdx::BuildError);
  // With force the files already there are written over, which is why the count below stays the
  // same.
  EXPECT_NO_THROW(hdx::html::write_site(dir.path() / "lib" / "lib.cfg", out, {}, true));
  // Counts after the second successful write, so files left by either write would show: only
  // index.html and style.css may be there.
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u) << "no temporary file is left behind";
}

}  // namespace
