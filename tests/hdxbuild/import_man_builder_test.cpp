// The manual page importer without the formatter: how a rendering is read,
// and how rendered pages become documents, links and index entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "import/man_library_builder.h"
#include "import/man_pages.h"
#include "import/man_renderer.h"
#include "source_tree.h"

namespace hdx {
namespace {

// The highlight of each cell as a mask: '*' highlighted, '.' not.
std::string mask_of(const ManLine& line) {
  // One mark per cell, not per byte: the three-byte hyphen U+2010 in the table below is one cell
  // and gives a mask of one "*".
  std::string m;
  for (const ManCell& c : line) m += c.highlight ? '*' : '.';
  return m;
}

TEST(ManRendering, ReadsOverstrikesAndSgrAsHighlight) {
  struct Case {
    const char* what;
    std::string output;
    std::string text;
    std::string mask;
  };
  // A character, a backspace and a second character share one cell: "N\bN" is a single highlighted
  // N, and an underscore paired with a letter leaves the letter, whichever was struck first. In
  // the tab case "a" fills column 0, blanks fill columns 1 to 7 and "b" lands in column 8, hence
  // nine marks in the mask.
  const Case cases[] = {
      {"bold by striking twice", "N\bNA\bA x", "NA x", "**.."},
      {"underline by an underscore struck first", "_\bf_\bi", "fi", "**"},
      {"underline by an underscore struck after", "f\b_i\b_", "fi", "**"},
      {"a bold underscore", "_\b_", "_", "*"},
      {"a bold UTF-8 character", "\xe2\x80\x90\b\xe2\x80\x90", "\xe2\x80\x90", "*"},
      {"SGR bold and off", "\x1b[1mab\x1b[0mc", "abc", "**."},
      {"SGR underline and its own off", "\x1b[4ma\x1b[24mb", "ab", "*."},
      {"a tab to the next stop of 8", "a\tb", "a       b", "........."},
      {"a byte that is not UTF-8", "a\xff", "a?", ".."},
      {"trailing blanks cut", "ab   ", "ab", ".."},
      {"a backspace at the start of a line is dropped", "\bab", "ab", ".."},
  };
  for (const Case& c : cases) {
    // Each output has to come back as exactly one line. The ASSERT on the size stops the test
    // before lines[0] is touched if there is none.
    const ManRendering r = read_rendering(c.output);
    ASSERT_EQ(r.lines.size(), 1u) << c.what;
    EXPECT_EQ(plain_text(r.lines[0]), c.text) << c.what;
    EXPECT_EQ(mask_of(r.lines[0]), c.mask) << c.what;
  }
  // Bad bytes are counted one by one, so two in a row count as 2 and not as one bad run.
  EXPECT_EQ(read_rendering("a\xff\xfe").malformed, 2u);
  EXPECT_EQ(read_rendering("one\n\ntwo\n\n\n\n").lines.size(), 3u) << "blank lines at the end are dropped";
}

// A page as the formatter would print it: title, NAME, then the body.
ManPage page(const std::string& name, const std::string& section, const std::string& name_line,
             const std::string& body) {
  std::string up;
  // toupper is defined only for values of unsigned char and EOF, so a plain char that is negative
  // must be cast first.
  for (char c : name) up += char(std::toupper(static_cast<unsigned char>(c)));
  // The headings NAME and DESCRIPTION are overstruck letter by letter, as bold comes out of the
  // formatter. The body goes last with nothing after it, which lets the tests pick out its final
  // line with last_line.
  const std::string out = up + "(" + section + ")     Test     " + up + "(" + section + ")\n\nN\bNA\bAM\bME\bE\n       " +
                          name_line + "\n\nD\bDE\bES\bSC\bC\n" + body;
  // The folder's section is the first character of the page's section: "1ssl" gives "1", as such a
  // page lies in man1.
  return {{.path = "/nowhere/" + name + "." + section, .name = name, .section = section,
           .folder_section = section.substr(0, 1)},
          read_rendering(out)};
}

// The reference points into the library passed in, so that library must be a named object that
// outlives it. The first document of that name wins, and a missing one throws, which ends the test
// as a failure.
const Document& doc_named(const Library& lib, const std::string& name) {
  for (const Domain& d : lib.domains)
    for (const Volume& v : d.volumes)
      for (const Document& doc : v.documents)
        if (doc.name == name) return doc;
  throw std::runtime_error("no document " + name);
}

// At most one newline is taken off the end, so a text that ends in a blank line gives an empty
// string. Without any newline left, rfind returns npos, npos + 1 wraps to 0 and the whole text is
// the last line.
std::string last_line(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.rfind('\n') + 1);
}

// The brackets of the highlight take the place of blanks, so the columns of
// the rendering stay; what needs a backslash to show itself gets one.
TEST(ManLibraryBuilder, KeepsTheColumnsOfTheRendering) {
  struct Case {
    const char* what;
    std::string line;
    std::string text;
  };
  // In the first case the rendering is two blanks, "ls" and a blank. "[" replaces the second blank
  // and "]" the one after "ls", so "ls" stays in columns 2 and 3. A heading in column 0 has no
  // blank to give up, so its brackets are added. A single blank between two stretches cannot hold
  // both "]" and "[", so they become one stretch.
  const Case cases[] = {
      {"bold between blanks", "  l\bls\bs [-l] file", " [ls]\\[-l\\] file"},
      {"a heading at the start of a line", "N\bNA\bAM\bME\bE", "[NAME]"},
      {"stretches one blank apart join", "  a\ba b\bb", " [a b]"},
      {"punctuation between stretches joins them", "  x\bx, y\by  z", " [x, y] z"},
      {"a stretch at the end of a line", "  _\bf_\bi_\bl_\be.", " [file.]"},
      {"a line that would end the text", ".Q text", "\\.Q text"},
      {"a line that would be a format line", ".F x", "\\.F x"},
      {"markup characters shown as themselves", "a [b] \\ c", "a \\[b\\] \\\\ c"},
      {"a middle dot that would show as a blank", "x \xc2\xb7 y", "x \\\xc2\xb7 y"},
      {"curly quotes folded", "\xe2\x80\x9cq\xe2\x80\x9d", "\"q\""},
  };
  for (const Case& c : cases) {
    ManLibraryBuilder b({page("p", "1", "p - test", c.line + "\n")}, {});
    const Library lib = b.build();
    EXPECT_EQ(last_line(doc_named(lib, "p(1)").text), c.text) << c.what;
  }
  ManLibraryBuilder b({page("p", "1", "p - test", "\xe2\x80\x9cq\xe2\x80\x9d \xe2\x98\x83\n")}, {});
  // Only the counts matter here, and they are filled by build(), so its result is dropped. The two
  // curly quotes are the mapped characters.
  b.build();
  EXPECT_EQ(b.counts().mapped, 2u);
  EXPECT_EQ(b.counts().unmapped, 1u) << "a snowman has no code-page form";
}

TEST(ManLibraryBuilder, LinksReferencesToInstalledPagesOnly) {
  std::vector<ManPage> pages = {
      page("a", "1", "a - first", "       See b(1), gone(1) and b(1); a(1) is this page.\n"),
      page("b", "1", "b - second", "       Also openssl(1).\n"),
      page("openssl", "1ssl", "openssl - tool", "       x\n"),
  };
  ManLibraryBuilder builder(std::move(pages), {});
  const Library lib = builder.build();
  const Document& a = doc_named(lib, "a(1)");
  // Both mentions of b(1) carry the same mark and share one entry in links. gone(1) has no page
  // and a(1) is the page itself, so both stay plain text.
  EXPECT_EQ(last_line(a.text), "       See <A>b(1), gone(1) and <A>b(1); a(1) is this page.");
  ASSERT_EQ(a.links.size(), 1u);
  EXPECT_EQ(a.links[0].target.name, "**b(1)");
  const Document& b = doc_named(lib, "b(1)");
  EXPECT_EQ(last_line(b.text), "       Also <A>openssl(1).") << "openssl(1) is the page of section 1ssl";
  ASSERT_EQ(b.links.size(), 1u);
  EXPECT_EQ(b.links[0].target.name, "**openssl(1ssl)");
  // One link from a(1) and one from b(1): a repeated reference adds a mark but not a link.
  EXPECT_EQ(builder.counts().links, 2u);
  EXPECT_NO_THROW(build_library(lib));
}

TEST(ManLibraryBuilder, HoldsAtMost56LinksWithSeeAlsoFirst) {
  std::vector<ManPage> pages;
  std::string body;
  for (int i = 0; i < 60; ++i) {
    const std::string n = "t" + std::to_string(i);
    pages.push_back(page(n, "1", n + " - target", "       x\n"));
    body += "       " + n + "(1)\n";
  }
  // t59(1) is the last of the 60 references in the body and is named again under the overstruck
  // heading SEE ALSO. It can come first in the links only if that section is taken before the rest
  // of the page.
  body += "\nS\bSE\bEE\bE A\bAL\bLS\bSO\bO\n       t59(1)\n";
  pages.push_back(page("many", "1", "many - refers to many", body));
  ManLibraryBuilder builder(std::move(pages), {});
  const Library lib = builder.build();
  const Document& many = doc_named(lib, "many(1)");
  // Of 60 different targets 56 get a link, so four references remain plain text.
  ASSERT_EQ(many.links.size(), 56u);
  EXPECT_EQ(many.links[0].target.name, "**t59(1)") << "SEE ALSO comes first";
  // 26 letters cannot label 56 links, so the labels here have two letters, where a page with one
  // link uses "A".
  EXPECT_EQ(many.links[0].label.str(), "AA");
  EXPECT_NE(many.text.find("<AA>t59(1)"), std::string::npos);
  // The newline and seven blanks before the name and the newline after it are part of the pattern,
  // so a mark in front of t58(1) would make the search fail.
  EXPECT_NE(many.text.find("\n       t58(1)\n"), std::string::npos) << "beyond the limit a reference stays text";
  ASSERT_EQ(builder.warnings().size(), 1u);
  EXPECT_NE(builder.warnings()[0].find("many(1)"), std::string::npos);
  EXPECT_NO_THROW(build_library(lib));
}

TEST(ManLibraryBuilder, MarksThatWidenALineWrapItAtItsIndentation) {
  std::string refs = "       ";
  std::vector<ManPage> pages;
  for (int i = 0; i < 9; ++i) {
    const std::string n = "page" + std::to_string(i);
    pages.push_back(page(n, "1", n + " - x", "       x\n"));
    // Each reference adds 10 characters, so the line has 7 + 9 * 10 = 97 before any mark. A mark
    // such as "<A>" adds three more, so the line has to be broken.
    refs += n + "(1), ";
  }
  pages.push_back(page("w", "1", "w - wide", refs + "\n"));
  const Library lib = ManLibraryBuilder(std::move(pages), {}).build();
  const std::string& text = doc_named(lib, "w(1)").text;
  const std::string last = last_line(text);
  // The last line is a continuation made by the wrapping, so its seven blanks show that the
  // indentation is carried over.
  EXPECT_EQ(last.substr(0, 7), "       ") << last;
  std::size_t start = 0;
  while (start < text.size()) {
    // Each pass measures one line without its newline and then steps just past it, so the walk
    // counts on a newline at the end of the text.
    const auto nl = text.find('\n', start);
    EXPECT_LE(nl - start, 78u) << text.substr(start, nl - start);
    start = nl + 1;
  }
}

TEST(ManLibraryBuilder, CutsALineTooLongForTheReadersTextBuffer) {
  std::string wide = "       ";
  // Nothing after the indentation is a blank, so the line offers no place to wrap. The warning
  // counts characters, not stored bytes: 7 blanks and 2000 * 2 characters make 4007.
  for (int i = 0; i < 2000; ++i) wide += "\xe2\x80\x94[";  // an em dash and a bracket: 2 bytes each when stored
  ManLibraryBuilder builder({page("wide", "1", "wide - x", wide + "\n")}, {});
  const Library lib = builder.build();
  ASSERT_EQ(builder.warnings().size(), 1u);
  EXPECT_NE(builder.warnings()[0].find("wide(1): a line of 4007 characters"), std::string::npos)
      << builder.warnings()[0];
  EXPECT_NO_THROW(build_library(lib)) << "every line fits a text buffer";
}

TEST(ManLibraryBuilder, ListsEveryNameInTheIndexOfItsSection) {
  // zcat is claimed twice, by the NAME line of gzip and by a page of its own. The page of its own
  // wins, so the index entry takes its description and target from there.
  std::vector<ManPage> pages = {
      page("gzip", "1", "gzip, gunzip, zcat - compress [files]", "       x\n"),
      page("zcat", "1", "zcat - its own page", "       x\n"),
  };
  // The alias's page is a position in the vector of pages: 0 is gzip, whose description and target
  // zless takes over.
  ManLibraryBuilder builder(std::move(pages), {{.name = "zless", .section = "1", .page = 0}});
  const Library lib = builder.build();
  const Document& index = doc_named(lib, "Index of section 1");
  EXPECT_EQ(index.kind, Kind::Index);
  EXPECT_EQ(index.text,
            "[Section 1: User commands]\n\n- 1  User commands\n"
            "  - gunzip(1) - compress \\[files\\] -> **gzip(1)\n"
            "  - gzip(1) - compress \\[files\\] -> **gzip(1)\n"
            "  - zcat(1) - its own page -> **zcat(1)\n"
            "  - zless(1) - compress \\[files\\] -> **gzip(1)\n");
  // The names are gunzip, gzip, zcat and zless; zcat counts once although two pages name it.
  EXPECT_EQ(builder.counts().names, 4u);
  EXPECT_EQ(builder.counts().pages, 2u);
  const Document& menu = doc_named(lib, "Manual pages");
  EXPECT_EQ(menu.kind, Kind::Menu);
  EXPECT_NE(menu.text.find("<1> Section 1  User commands"), std::string::npos);
  EXPECT_NO_THROW(build_library(lib));
}

TEST(ManLibraryBuilder, ShortensLongNamesAndKeepsThemApart) {
  // The two names agree in their first 69 characters, so merely cutting them to the limit of 63
  // would make them the same.
  const std::string long_a(70, 'a');
  const std::string long_b = std::string(69, 'a') + "b";
  std::vector<ManPage> pages = {page(long_a, "1", long_a + " - one", "       x\n"),
                                page(long_b, "1", long_b + " - two", "       " + long_a + "(1)\n"),
                                page("Case", "1", "Case - upper", "       x\n"),
                                page("case", "1", "case - lower", "       x\n")};
  ManLibraryBuilder builder(std::move(pages), {});
  const Library lib = builder.build();
  EXPECT_EQ(builder.counts().shortened, 3u) << "two too long, and one name that differs only in case";
  std::set<std::string> names;
  for (const Document& d : lib.domains[0].volumes[0].documents) {  // section 1
    EXPECT_LE(d.name.size(), 63u);
    names.insert(d.name);
  }
  EXPECT_EQ(names.size(), 4u);
  // The index entry still shows the full name; only the target is shortened. The pattern stops
  // after "**" so that the test does not depend on the form of the short name.
  EXPECT_NE(doc_named(lib, "Index of section 1").text.find(long_a + "(1) - one -> **"), std::string::npos);
  EXPECT_NO_THROW(build_library(lib));
}

TEST(ManLibraryBuilder, PagesThatFailedAreCountedAndLeftOut) {
  // A page without a rendering (nullopt) stands for one the formatter failed on. a(1) refers to
  // it, so the test also covers links to such a page.
  std::vector<ManPage> pages = {page("a", "1", "a - x", "       b(1)\n"),
                                {{.path = "/x/b.1", .name = "b", .section = "1", .folder_section = "1"}, std::nullopt}};
  ManLibraryBuilder builder(std::move(pages), {});
  const Library lib = builder.build();
  EXPECT_EQ(builder.counts().skipped, 1u);
  EXPECT_EQ(builder.counts().pages, 1u);
  EXPECT_TRUE(doc_named(lib, "a(1)").links.empty()) << "no link to a page that is not there";
  EXPECT_NO_THROW(build_library(lib));
}

TEST(ManPages, EmptyPartsOfTheManualPathStandForTheSystemsPath) {
  const std::vector<std::filesystem::path> sys = {"/usr/share/man", "/usr/local/man"};
  struct Case {
    std::string manpath;
    std::vector<std::filesystem::path> folders;
  };
  // An empty part is replaced where it stands, at the start, in the middle or at the end. In the
  // last case /usr/local/man keeps its first place, and neither it nor the other system folder is
  // listed twice, although two parts are empty.
  const Case cases[] = {
      {"/a:/b", {"/a", "/b"}},
      {"/a:", {"/a", "/usr/share/man", "/usr/local/man"}},
      {":/a", {"/usr/share/man", "/usr/local/man", "/a"}},
      {"/a::/b", {"/a", "/usr/share/man", "/usr/local/man", "/b"}},
      {"/usr/local/man::", {"/usr/local/man", "/usr/share/man"}},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_manual_path(c.manpath, sys), c.folders) << c.manpath;
}

TEST(ManPages, FileNamesGiveNameAndSection) {
  struct Case {
    std::string file, folder_section;
    bool ok;
    std::string name, section;
  };
  // A compression suffix is dropped first, then the last dot divides name and section: "x.y.5.bz2"
  // gives "x.y" and "5". The section must fit the folder, so "ls.8.gz" is refused in section 1,
  // while "3pm" fits 3. An empty name or an empty section is refused too.
  const Case cases[] = {
      {"ls.1.gz", "1", true, "ls", "1"},         {"openssl.1ssl.xz", "1", true, "openssl", "1ssl"},
      {"File::Spec.3pm", "3", true, "File::Spec", "3pm"}, {"x.y.5.bz2", "5", true, "x.y", "5"},
      {"ls.8.gz", "1", false, "", ""},           {"README", "1", false, "", ""},
      {".1", "1", false, "", ""},                {"ls.", "1", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name, section;
    EXPECT_EQ(split_page_file_name(c.file, c.folder_section, name, section), c.ok) << c.file;
    // After a refusal the contents of name and section are left open, so they are compared only on
    // success.
    if (c.ok) {
      EXPECT_EQ(name, c.name) << c.file;
      EXPECT_EQ(section, c.section) << c.file;
    }
  }
}

TEST(ManPages, FindsPagesOfTheChosenSectionsAndLanguageFirstFolderFirst) {
  probe::TempDir dir("manpages");
  dir.write({{"a/man1/ls.1.gz", "x"},      {"a/man1/cp.1", "x"},     {"a/man8/mount.8", "x"},
             {"a/de/man1/ls.1", "x"},      {"b/man1/ls.1", "x"},     {"b/man1/mv.1", "x"},
             {"a/man1/notes.txt", "x"},    {"a/mantra/x.1", "x"}});
  // Relative link targets are resolved from the link's own folder, man1. The first link leads to a
  // page and becomes an alias; the second leads nowhere and becomes a warning.
  std::filesystem::create_symlink("cp.1", dir.path() / "a/man1/copy.1");
  std::filesystem::create_symlink("nothing.1", dir.path() / "a/man1/gone.1");
  const std::vector<std::filesystem::path> path = {dir.path() / "a", dir.path() / "b"};

  const ManPageSet all = find_man_pages({.folders = path});
  std::vector<std::string> titles;
  for (const auto& p : all.pages) titles.push_back(p.title());
  // Pages are ordered by section and then by name, across folders: mv(1) from the second folder
  // comes before mount(8) from the first. The German page, notes.txt and the folder mantra add
  // nothing.
  EXPECT_EQ(titles, (std::vector<std::string>{"cp(1)", "ls(1)", "mv(1)", "mount(8)"}));
  EXPECT_EQ(all.pages[1].path, dir.path() / "a/man1/ls.1.gz") << "the first folder of the path wins";
  ASSERT_EQ(all.aliases.size(), 1u);
  EXPECT_EQ(all.aliases[0].name, "copy");
  // An alias holds a position in pages, so anything that reorders or removes pages has to adjust
  // the aliases as well.
  EXPECT_EQ(all.pages[all.aliases[0].page].name, "cp");
  ASSERT_EQ(all.warnings.size(), 1u);
  EXPECT_NE(all.warnings[0].find("gone.1"), std::string::npos);

  EXPECT_EQ(find_man_pages({.folders = path, .sections = {"8"}}).pages.size(), 1u);
  const ManPageSet de = find_man_pages({.folders = path, .lang = "de"});
  // With a language set, only pages from that language's folders are found; the others do not fill
  // in for missing translations.
  ASSERT_EQ(de.pages.size(), 1u);
  EXPECT_EQ(de.pages[0].path, dir.path() / "a/de/man1/ls.1");
}

}  // namespace
}  // namespace hdx
