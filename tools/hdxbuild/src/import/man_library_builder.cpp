/*
 * Turns rendered pages into linked documents, grouped in one volume per section, with a menu,
 * indexes and help beside them. build first collects the sections, then read_names takes titles
 * and descriptions from the pages, and name_documents settles document names and the maps from
 * title to page. Only then can page_document run on several threads, since it reads those names
 * and maps to place links. The finished documents are moved into their volumes, and add_indexes
 * lists the titles that lead to each page. The steps use up the pages and add to the counts, so a
 * builder serves for one build.
 */
#include "import/man_library_builder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#include "hdx/cp437_fold.h"
#include "import/man_text_cells.h"

namespace hdx {
namespace {

constexpr std::size_t kWidth = 78;         // the rendering's columns
constexpr std::size_t kMaxLinks = 56;      // a link record of 7 + 9 x 56 bytes
constexpr std::size_t kMaxName = 63;       // the reader's name buffer
constexpr std::size_t kEntryText = 150;    // an index line fits the Search Buffer with room to spare
constexpr std::size_t kLongLine = 500;     // cells of up to 5 bytes: well within a 4096-byte text buffer
constexpr uint16_t kContentsVolume = 1000;  // volumes of 1000 and more: Esc climbs back through them

// These fixed names are reserved in name_documents before any page is named, so a page cannot take
// one of them.
const char* const kMenuName = "Manual pages";
const char* const kWholeIndexName = "Index of all manual pages";
const char* const kHelpName = "Help for manual pages";
constexpr uint16_t kF1 = 0x13B;

const char* const kHelpText =
    "[Reading the manual pages]\n"
    "\n"
    "  The first menu lists the sections; A opens the index of all of them.\n"
    "\n"
    "  In an index\n"
    "    F7          finds the pages whose name or description holds a word;\n"
    "                Shift-F7 shows that list again\n"
    "    Up, Down    move to a page; Enter opens it\n"
    "\n"
    "  In a page\n"
    "    PgDn, PgUp  page down and up; Home and End go to the top and the end\n"
    "    <A>ls(1)    a reference to an installed page: type its letters, or\n"
    "                move to it with Down and Up and press Enter\n"
    "    F7          finds a word in the page\n"
    "\n"
    "  Everywhere\n"
    "    F6          goes back to where you were\n"
    "    Esc         climbs back through the pages with links and the menus\n"
    "                passed, up to the menu of sections\n"
    "    Alt-X       leaves lumo\n";

// Used both to reserve the name and to create and link the index, so that the three agree.
std::string section_index_name(const std::string& sec) { return "Index of section " + sec; }

// A section outside the table gets a plain title: "3pm" becomes "Section 3pm".
std::string section_title(const std::string& sec) {
  static const std::pair<const char*, const char*> titles[] = {
      {"1", "User commands"},
      {"2", "System calls"},
      {"3", "Library calls"},
      {"4", "Special files"},
      {"5", "File formats and conventions"},
      {"6", "Games"},
      {"7", "Overviews, conventions and miscellany"},
      {"8", "System administration"},
      {"9", "Kernel routines"},
      {"n", "Tcl/Tk"},
      {"l", "Local"},
  };
  for (const auto& [s, t] : titles)
    if (sec == s) return t;
  return "Section " + sec;
}

// Folds ASCII letters only and leaves other bytes alone. The result serves for comparing and
// sorting and is not shown.
std::string folded_key(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// ---- References: name(section) in the text ----

bool is_name_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || c == '+' || c == U'\u2010' || c == U'\u2212';
}
// Rendered text may hold a typographic hyphen or minus sign where a page title has "-". After this
// step each character accepted by is_name_char is ASCII, so page_document can narrow it to char
// without loss.
char32_t ascii_name_char(char32_t c) { return c == U'\u2010' || c == U'\u2212' ? U'-' : c; }
bool is_section_char(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

struct Reference {
  std::size_t start = 0;  // cell of the name's first character
  std::size_t page = 0;
};

// Any line with text in its first column counts, the title line at the top included, so callers
// have to step over that one themselves.
bool is_heading(const ManLine& line) { return !line.empty() && line[0].c != U' '; }

std::string trimmed_plain(const ManLine& line) {
  std::string s = plain_text(line);
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a);
}

// The limit is in bytes and includes the three dots, so it must be at least 3.
std::string cut_words(std::string s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t cut = s.rfind(' ', limit - 3);
  // With a limit of 150 the search for a blank runs back from byte 147. A blank before byte 75
  // would throw away too much, so the text is then cut at 147 even inside a word.
  if (cut == std::string::npos || cut < limit / 2) cut = limit - 3;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  s.resize(cut);
  if (!s.empty() && s.back() == '\\') s.pop_back();  // not half an escape
  return s + "...";
}

std::string label_of(std::size_t k, std::size_t total) {
  // Up to 25 targets: A to Y (Z marks labels that do not count); more: AA, AB, ...
  if (total <= 25) return std::string(1, char('A' + k));
  // All labels of a page have the same length. With 56 targets the last has k = 55: 55 / 26 = 2
  // and 55 % 26 = 3, which gives "CD".
  return std::string{char('A' + k / 26), char('A' + k % 26)};
}

}  // namespace

// info_ takes its size from pages_, not from the parameter, which has been moved from by then.
// This relies on pages_ being declared before info_.
ManLibraryBuilder::ManLibraryBuilder(std::vector<ManPage> pages, std::vector<ManAlias> aliases)
    : pages_(std::move(pages)), aliases_(std::move(aliases)), info_(pages_.size()) {}

// Number 0 asks for the title as it stands and falls back to "~0" when it does not fit; higher
// numbers force a numbered name. The section stays whole and the base gives way: for a 70-byte
// title ending in "(1)", number 1 gives the tail "~1(1)" of 5 bytes, so the base is cut to 58 and
// the name has 63.
std::string ManLibraryBuilder::document_name(const std::string& title, int number) {
  const bool fits = title.size() <= kMaxName && !title.empty() && title[0] != '*' && title[0] != '(';
  if (number == 0 && fits) return title;
  const auto open = title.rfind('(');
  const std::string sec = open == std::string::npos ? "" : title.substr(open);
  std::string base = open == std::string::npos ? title : title.substr(0, open);
  if (!base.empty() && (base[0] == '*' || base[0] == '(')) base = "page";
  const std::string tail = "~" + std::to_string(number) + sec;
  if (base.size() + tail.size() > kMaxName) base.resize(kMaxName > tail.size() ? kMaxName - tail.size() : 0);
  while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
  // The loop above took the continuation bytes at the end; this takes the lead byte they belonged
  // to, so that no part of a character is left before the tail.
  if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
  return base + tail;
}

// Goes by layout and not by the word NAME: it skips blank lines and the title line, finds the next
// heading and reads the first paragraph below it.
void ManLibraryBuilder::read_names() {
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    const ManPage& page = pages_[p];
    if (!page.rendering) continue;
    // The first heading after the title line is NAME (in any language).
    const auto& lines = page.rendering->lines;
    std::size_t i = 0;
    while (i < lines.size() && lines[i].empty()) ++i;
    ++i;  // the title line
    while (i < lines.size() && !is_heading(lines[i])) ++i;
    std::string text;
    for (++i; i < lines.size() && !is_heading(lines[i]); ++i) {
      std::string t = trimmed_plain(lines[i]);
      // Blank lines before the paragraph are passed over; the first one after it ends the reading.
      if (t.empty()) {
        if (!text.empty()) break;
        continue;
      }
      if (!text.empty()) {
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, "\u2010") == 0)
          text.resize(text.size() - 3);  // a word the formatter hyphenated
        else
          text += ' ';
      }
      text += t;
    }
    // These counts are thrown away because page_document tallies the same characters when it
    // converts the page.
    FoldCounts ignore;
    text = fold_to_cp437(text, ignore);
    PageInfo& info = info_[p];
    // The page's own title must come first: name_documents treats the titles from index 1 on as
    // further names.
    info.titles.push_back(page.file.title());
    std::string names = text, description;
    // "gzip, gunzip - compress files" gives the names gzip and gunzip and the description
    // "compress files". Without a dash the whole text is the description and no names are taken.
    if (const auto dash = text.find(" - "); dash != std::string::npos) {
      names = text.substr(0, dash);
      description = text.substr(dash + 3);
    } else {
      names.clear();
      description = text;
    }
    std::size_t start = 0;
    while (start < names.size()) {
      auto comma = names.find(',', start);
      if (comma == std::string::npos) comma = names.size();
      std::string n = names.substr(start, comma - start);
      n.erase(0, n.find_first_not_of(' '));
      // For a piece of blanks the line above has emptied the string; npos + 1 then wraps to 0, and
      // erasing from 0 does nothing.
      n.erase(n.find_last_not_of(' ') + 1);
      // A piece with a blank inside, or of more than 100 bytes, is not taken as a name.
      if (!n.empty() && n.size() <= 100 && n.find(' ') == std::string::npos) {
        const std::string title = n + "(" + page.file.section + ")";
        if (std::find(info.titles.begin(), info.titles.end(), title) == info.titles.end()) info.titles.push_back(title);
      }
      start = comma + 1;
    }
    info.description = description;
  }
}

// Needs sections_ and the titles from read_names. Document names come first, then the lookups;
// emplace keeps an existing entry, so the order of the loops decides which page wins a title.
void ManLibraryBuilder::name_documents() {
  std::unordered_map<std::string, std::size_t> taken;  // document names, A-Z folded
  for (const char* fixed : {kMenuName, kWholeIndexName, kHelpName}) taken.emplace(folded_key(fixed), SIZE_MAX);
  for (const auto& sec : sections_) taken.emplace(folded_key(section_index_name(sec)), SIZE_MAX);
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    if (!pages_[p].rendering) continue;
    FoldCounts ignore;
    const std::string title = fold_to_cp437(pages_[p].file.title(), ignore);
    std::string name = document_name(title, 0);
    // Names that differ only in ASCII letter case clash: after "Foo(1)", the page "foo(1)" becomes
    // "foo~1(1)".
    for (int k = 1; taken.count(folded_key(name)); ++k) name = document_name(title, k);
    // Counts every name that differs from its title, so one numbered because of a clash is
    // included.
    if (name != title) ++counts_.shortened;
    taken.emplace(folded_key(name), p);
    info_[p].doc_name = name;
  }
  // Titles lead to pages: the pages' own first, then links, then the other
  // names of NAME sections.
  for (std::size_t p = 0; p < pages_.size(); ++p)
    if (pages_[p].rendering) by_title_.emplace(pages_[p].file.title(), p);
  // An alias of a page that was not rendered is dropped. One whose title already leads somewhere
  // adds no index entry.
  for (const ManAlias& a : aliases_) {
    if (a.page >= pages_.size() || !pages_[a.page].rendering) continue;
    const std::string title = a.name + "(" + a.section + ")";
    auto& titles = info_[a.page].titles;
    if (by_title_.emplace(title, a.page).second && std::find(titles.begin(), titles.end(), title) == titles.end())
      titles.push_back(title);
  }
  for (std::size_t p = 0; p < pages_.size(); ++p)
    for (std::size_t t = 1; t < info_[p].titles.size(); ++t) by_title_.emplace(info_[p].titles[t], p);
  // "openssl(1)" finds openssl(1ssl) when no page is called openssl(1).
  // Walked in page order, so that the same pages always give the same links.
  for (std::size_t p = 0; p < pages_.size(); ++p)
    for (const std::string& title : info_[p].titles)
      if (auto it = by_title_.find(title); it != by_title_.end() && it->second == p)
        by_folder_.emplace(title.substr(0, title.rfind('(')) + '\x01' + pages_[p].file.folder_section, p);
}

// An exact title wins over a match by section folder. The byte 1 between name and folder cannot
// occur in a name read from a page, so the two parts cannot run together. The maps are only read
// here, so worker threads may call this at the same time.
std::optional<std::size_t> ManLibraryBuilder::resolve(const std::string& name, const std::string& section) const {
  if (auto it = by_title_.find(name + "(" + section + ")"); it != by_title_.end()) return it->second;
  if (auto it = by_folder_.find(name + '\x01' + section); it != by_folder_.end()) return it->second;
  return std::nullopt;
}

// Works in two passes, because labels depend on the number of targets in the whole page: the first
// collects references, the second writes the text with the marks put in. Shared members are only
// read; counts and warnings go to the places the caller passes in.
Document ManLibraryBuilder::page_document(std::size_t p, ManImportCounts& counts,
                                          std::vector<std::string>& warnings) const {
  const auto& lines = pages_[p].rendering->lines;
  // References of every line; those of SEE ALSO are taken first.
  std::vector<std::vector<Reference>> refs(lines.size());
  // lines.size() stands for "not found"; without a SEE ALSO heading the range is empty and the
  // first take adds nothing.
  std::size_t see_also_from = lines.size(), see_also_to = lines.size();
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const ManLine& line = lines[l];
    if (l > 0 && is_heading(line)) {
      // The end is tested before the start, otherwise the SEE ALSO heading would close its own
      // section at once. When no heading follows, the section runs to the last line.
      if (see_also_from < lines.size() && see_also_to == lines.size()) see_also_to = l;
      if (see_also_from == lines.size() && trimmed_plain(line) == "SEE ALSO") see_also_from = l;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Starts only at the first character of a run, so that the tail of a longer word is not read
      // as a name.
      if (!is_name_char(line[i].c) || (i > 0 && is_name_char(line[i - 1].c))) continue;
      // Leading "-", "." and ":" are left out of the name, and the link mark will stand after
      // them.
      std::size_t start = i;
      while (start < line.size() && (line[start].c == '-' || line[start].c == '.' || line[start].c == ':')) ++start;
      std::size_t j = start;
      std::string name;
      while (j < line.size() && is_name_char(line[j].c)) name += char(ascii_name_char(line[j++].c));
      // Moves on to the last character of the run, so the scan does not go through the same name
      // again.
      i = j > i ? j - 1 : i;
      if (name.empty() || j >= line.size() || line[j].c != '(') continue;
      std::size_t k = j + 1;
      // At most 8 characters are read; a longer section then fails the test for ")" below and is
      // left as text.
      std::string sec;
      while (k < line.size() && is_section_char(line[k].c) && sec.size() < 8) sec += char(line[k++].c);
      if (sec.empty() || k >= line.size() || line[k].c != ')') continue;
      // A reference to the page itself, or to a page that was not found, gets no link.
      if (auto target = resolve(name, sec); target && *target != p) refs[l].push_back({start, *target});
    }
  }
  std::vector<std::size_t> targets;  // in label order
  std::unordered_map<std::size_t, std::string> label;
  auto take = [&](std::size_t from, std::size_t to) {
    for (std::size_t l = from; l < to; ++l)
      for (const Reference& r : refs[l])
        if (std::find(targets.begin(), targets.end(), r.page) == targets.end()) targets.push_back(r.page);
  };
  // The second call covers all lines but adds only pages not yet taken. With 10 pages in SEE ALSO
  // and 50 others, the 10 and the first 46 others become links and the last 4 stay text.
  take(see_also_from, see_also_to);
  take(0, lines.size());
  if (targets.size() > kMaxLinks) {
    warnings.push_back(pages_[p].file.title() + ": refers to " + std::to_string(targets.size()) +
                       " pages; the first " + std::to_string(kMaxLinks) +
                       " (SEE ALSO first) are links, the rest stay text");
    targets.resize(kMaxLinks);
  }
  Document doc{.name = info_[p].doc_name, .kind = Kind::Text, .width = uint16_t(kWidth)};
  for (std::size_t k = 0; k < targets.size(); ++k) {
    label[targets[k]] = label_of(k, targets.size());
    doc.links.push_back({label[targets[k]], Target("**" + info_[targets[k]].doc_name)});
  }
  counts.links += targets.size();

  std::string text;
  std::vector<Cell> cells;
  FoldTally tally;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    cells.clear();
    std::size_t next_ref = 0;
    bool marked = false;
    for (std::size_t i = 0; i < lines[l].size(); ++i) {
      // The references of a line were stored from left to right, so one index moving forward is
      // enough. It also moves past those whose target fell beyond the limit and has no label.
      while (next_ref < refs[l].size() && refs[l][next_ref].start == i) {
        if (auto it = label.find(refs[l][next_ref].page); it != label.end()) {
          const std::string mark = "<" + it->second + ">";
          for (char ch : mark) cells.push_back(plain_cell(std::string_view(&ch, 1), false));
          marked = true;
        }
        ++next_ref;
      }
      add_char(cells, lines[l][i].c, lines[l][i].highlight, tally);
    }
    // For 1200 cells this gives pieces of 500, 500 and 200.
    if (cells.size() > kLongLine) {
      // A line the formatter could not break (a long address, a wide table)
      // would not fit the reader's text buffer: it is cut into pieces.
      warnings.push_back(pages_[p].file.title() + ": a line of " + std::to_string(cells.size()) +
                         " characters is cut into lines of " + std::to_string(kLongLine));
      for (std::size_t at = 0; at < cells.size(); at += kLongLine)
        text += encode_line({cells.begin() + std::ptrdiff_t(at),
                             cells.begin() + std::ptrdiff_t(std::min(cells.size(), at + kLongLine))}) +
                "\n";
    } else if (marked && cells.size() > kWidth) {
      // Marks make a line longer: "<A>" adds 3 cells, so 77 become 80 and the line is wrapped. A
      // wide line without marks keeps its layout, as the formatter made it that way.
      for (auto& part : wrap(std::move(cells), kWidth)) text += encode_line(std::move(part)) + "\n";
    } else {
      text += encode_line(cells) + "\n";
    }
  }
  doc.text = std::move(text);
  counts.mapped += tally.mapped;
  counts.unmapped += tally.unmapped;
  return doc;
}

// Needs the document names and title map of name_documents. A title appears once, under the page
// that by_title_ gives for it, so the indexes and the links agree on where it leads.
void ManLibraryBuilder::add_indexes(Volume& contents) {
  struct Entry {
    std::string key, text, target;
  };
  std::vector<std::vector<Entry>> by_section(sections_.size());
  FoldTally ignore;
  std::size_t names = 0;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    if (!pages_[p].rendering) continue;
    // The search succeeds, because build entered the folder of every rendered page into sections_.
    const auto s = std::size_t(std::find(sections_.begin(), sections_.end(), pages_[p].file.folder_section) -
                               sections_.begin());
    for (const std::string& title : info_[p].titles) {
      auto it = by_title_.find(title);
      if (it == by_title_.end() || it->second != p) continue;  // listed with its own page
      std::string text = title;
      if (!info_[p].description.empty()) text += " - " + info_[p].description;
      // Cut after the conversion, so that the limit applies to the text as the index will hold it.
      text = cut_words(index_text(text, ignore), kEntryText);
      by_section[s].push_back({folded_key(title), std::move(text), info_[p].doc_name});
      ++names;
    }
  }
  counts_.names = names;

  std::string whole = "[All manual pages]\n\n";
  std::string menu = "[Manual pages]\n\n  <A> All sections\n\n";
  Document menu_doc{.name = kMenuName, .kind = Kind::Menu};
  menu_doc.links.push_back({"A", Target(std::string("**") + kWholeIndexName)});
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    auto& entries = by_section[s];
    // Titles equal but for letter case keep the order of their pages, so the same input gives the
    // same index.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const std::string heading = "- " + sections_[s] + "  " + section_title(sections_[s]) + "\n";
    std::string part = heading;
    for (const Entry& e : entries) part += "  - " + e.text + " -> **" + e.target + "\n";
    // The same lines serve the whole index and the section's own, so the two cannot differ.
    whole += part;
    contents.add_document({.name = section_index_name(sections_[s]),
                           .kind = Kind::Index,
                           .text = "[Section " + sections_[s] + ": " + section_title(sections_[s]) + "]\n\n" + part});
    std::string lab = sections_[s];
    for (char& c : lab) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (lab.size() > 2 || lab[0] == 'A' || lab[0] == 'Z') lab = std::to_string(s + 1);
    menu_doc.links.push_back({lab, Target("**" + section_index_name(sections_[s]))});
    std::string line = "  <" + lab + "> Section " + sections_[s] + "  " + section_title(sections_[s]);
    // Padding to 52 columns lines up the name counts; a longer line is not cut.
    if (line.size() < 52) line.resize(52, ' ');
    menu += line + std::to_string(entries.size()) + " names\n";
  }
  menu += "\n  Enter opens a section's index; F7 there finds a page by its name or\n"
          "  by words of its description. In a page, type the letters shown in the\n"
          "  mark before a reference, or move to it with the arrows and press\n"
          "  Enter, to open that page; F6 goes back, Esc climbs back to the pages\n"
          "  and menus passed. F1 shows the keys of this library.\n";
  menu_doc.text = std::move(menu);
  contents.add_document(std::move(menu_doc));
  contents.add_document({.name = kWholeIndexName, .kind = Kind::Index, .text = std::move(whole)});
}

Library ManLibraryBuilder::build(unsigned threads) {
  // Sections are kept in the order they first appear, which is also their order in the menu and
  // the indexes. This has to come before name_documents, which reserves a name for each section's
  // index.
  for (const ManPage& page : pages_) {
    if (!page.rendering) {
      ++counts_.skipped;
      continue;
    }
    if (std::find(sections_.begin(), sections_.end(), page.file.folder_section) == sections_.end())
      sections_.push_back(page.file.folder_section);
  }
  read_names();
  name_documents();

  std::vector<std::optional<Document>> docs(pages_.size());
  std::vector<std::vector<std::string>> page_warnings(pages_.size());
  // One set of counts per thread, with at least one for the calling thread, so that counting needs
  // no lock.
  std::vector<ManImportCounts> thread_counts(std::max(1u, threads));
  std::atomic<std::size_t> next{0};
  auto work = [&](unsigned t) {
    for (std::size_t p = next++; p < pages_.size(); p = next++)
      if (pages_[p].rendering) {
        docs[p] = page_document(p, thread_counts[t], page_warnings[p]);
        // Frees memory as the work goes on. page_document reads the lines of its own page only, so
        // other threads do not miss them. `rendering` itself stays set, because add_indexes still
        // uses it to tell which pages exist.
        pages_[p].rendering->lines = {};  // its document holds it now
      }
  };
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < thread_counts.size(); ++t) pool.emplace_back(work, t);
    work(0);
  }
  for (const auto& c : thread_counts) {
    counts_.links += c.links;
    counts_.mapped += c.mapped;
    counts_.unmapped += c.unmapped;
  }
  // Gathered by page and not by thread, so the order of the warnings does not depend on timing.
  for (auto& w : page_warnings)
    for (auto& s : w) warnings_.push_back(std::move(s));

  Library lib;
  lib.entry = kMenuName;
  Domain& dom = lib.add_domain("man", kMenuName);
  // Sections 1 to 9 get 1001 to 1009; the others count up from 1010 as they come, so "3pm" and
  // then "n" would get 1010 and 1011.
  uint16_t letter_volume = 1010;
  for (const std::string& sec : sections_) {
    const bool digit = sec.size() == 1 && sec[0] >= '1' && sec[0] <= '9';
    const uint16_t number = digit ? uint16_t(kContentsVolume + (sec[0] - '0')) : letter_volume++;
    Volume& vol = dom.add_volume(number, "man" + sec + ".ddb_packed");
    for (std::size_t p = 0; p < pages_.size(); ++p)
      if (docs[p] && pages_[p].file.folder_section == sec) {
        // Each section is in sections_ once and a page has one folder, so a document is moved out
        // a single time.
        vol.add_document(std::move(*docs[p]));
        ++counts_.pages;
      }
  }
  // Defined last, so that the reader looks a name up here first: the menu,
  // the indexes and the help are found without walking the pages' volumes.
  Volume& contents = dom.add_volume(kContentsVolume, "contents.ddb_packed");
  // Can run after the documents have been moved away, as it works from titles, descriptions and
  // names and not from the page text.
  add_indexes(contents);
  contents.add_document({.name = kHelpName, .text = kHelpText});
  lib.keys.push_back({kF1, std::string("**") + kHelpName});
  return lib;
}

}  // namespace hdx
