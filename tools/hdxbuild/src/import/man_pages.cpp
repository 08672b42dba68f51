/*
 * Turns a search (folders, language, sections) into a sorted set of pages and aliases. The folders
 * come from $MANPATH or from a child process, with empty parts filled in from the system's path.
 * The search walks them in order, splits each file name into name and section, and keeps one entry
 * for each title. It then settles the symbolic links by the file they lead to, which is why they
 * wait until the page files are indexed. Sorting comes last and renumbers the page index that each
 * alias holds.
 */
#include "import/man_pages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include "import/man_child.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

// Each has its only dot at the front, so none is the tail of another and their order does not
// matter.
const char* const kCompressions[] = {".gz", ".bz2", ".xz", ".lzma", ".zst", ".Z"};

// The test for empty is needed because all_of is true of an empty range, and callers go on to read
// the first character.
bool is_section_name(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::vector<fs::path> split_path(const std::string& text) {
  std::vector<fs::path> out;
  std::size_t start = 0;
  // "<=" lets a colon at the end give one last empty part, which is dropped here: "/a::/b:" gives
  // /a and /b.
  while (start <= text.size()) {
    const auto colon = text.find(':', start);
    const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!part.empty()) out.emplace_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

// Digits first (1 before 2 before 10), then letters.
bool section_before(const std::string& a, const std::string& b) {
  const bool da = std::isdigit(static_cast<unsigned char>(a[0])) != 0;
  const bool db = std::isdigit(static_cast<unsigned char>(b[0])) != 0;
  if (da != db) return da;
  return a < b;
}

// A page with whether its directory entry was itself a symbolic link; find_man_pages settles those
// in a second pass.
struct Found {
  ManPageFile file;
  bool link = false;
};

// What `manpath` prints without $MANPATH: the system's own path.
std::vector<fs::path> system_manual_path() {
  const ChildResult r = run_child({"manpath"}, {{"MANPATH", ""}}, std::chrono::seconds(30));
  if (r.started && r.exit_status == 0) {
    std::string text = r.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    auto folders = split_path(text);
    // A child that does not start, fails or names no folder falls through to the fixed path below.
    if (!folders.empty()) return folders;
  }
  return {"/usr/share/man"};
}

}  // namespace

// With `system` {/s, /b}, "/a::/b:" gives /a, /s, /b: the empty part brings in /s and /b, then /b
// and the empty part at the end add nothing. An empty text is one empty part and gives `system`
// itself.
std::vector<fs::path> expand_manual_path(const std::string& manpath, const std::vector<fs::path>& system) {
  std::vector<fs::path> out;
  auto add = [&](const fs::path& p) {
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  std::size_t start = 0;
  while (start <= manpath.size()) {
    const auto colon = manpath.find(':', start);
    const std::string part = manpath.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (part.empty()) {
      for (const auto& p : system) add(p);
    } else {
      add(part);
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

std::vector<fs::path> manual_path() {
  const char* m = std::getenv("MANPATH");
  if (!m || !*m) return system_manual_path();
  const std::string text = m;
  // The system's path costs a child process, so it is asked for only when an empty part will use
  // it.
  const bool empty_part = text.front() == ':' || text.back() == ':' || text.find("::") != std::string::npos;
  return expand_manual_path(text, empty_part ? system_manual_path() : std::vector<fs::path>{});
}

// In folder section "1", "openssl.1ssl.gz" loses ".gz" and splits at its last dot into "openssl"
// and "1ssl". The outputs may already be written when the result is false, so use them only after
// true.
bool split_page_file_name(const std::string& file_name, const std::string& folder_section, std::string& name,
                          std::string& section) {
  std::string base = file_name;
  for (const char* z : kCompressions) {
    const std::string ext = z;
    // The strict ">" keeps a file named just ".gz" from shrinking to nothing.
    if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0) {
      base.resize(base.size() - ext.size());
      break;
    }
  }
  const auto dot = base.rfind('.');
  // Refuses a name without a dot, one with nothing before it (".1") and one with nothing after it
  // ("ls.").
  if (dot == std::string::npos || dot == 0 || dot + 1 == base.size()) return false;
  section = base.substr(dot + 1);
  name = base.substr(0, dot);
  if (!is_section_name(section) || folder_section.empty()) return false;
  // Only the first characters are compared, in either case, so "3pm" belongs in man3.
  return std::tolower(static_cast<unsigned char>(section[0])) ==
         std::tolower(static_cast<unsigned char>(folder_section[0]));
}

ManPageSet find_man_pages(const ManSearch& search) {
  ManPageSet set;
  std::vector<Found> found;
  std::set<std::string> titles;  // the first folder of the path wins
  // Passed so that a folder that cannot be opened gives an empty loop instead of an exception; its
  // value is not read.
  std::error_code ec;
  for (const fs::path& folder : search.folders) {
    const fs::path base = search.lang.empty() ? folder : folder / search.lang;
    std::vector<std::pair<std::string, fs::path>> section_folders;
    for (const auto& d : fs::directory_iterator(base, ec)) {
      const std::string dir = d.path().filename().string();
      if (dir.size() < 4 || dir.compare(0, 3, "man") != 0 || !d.is_directory(ec)) continue;
      const std::string sec = dir.substr(3);
      if (!is_section_name(sec)) continue;
      // The match is exact: asking for "3" does not take in a folder man3pm.
      if (!search.sections.empty() &&
          std::find(search.sections.begin(), search.sections.end(), sec) == search.sections.end())
        continue;
      section_folders.emplace_back(sec, d.path());
    }
    // Directory order is unspecified; sorting here and below makes the entry that claims a title
    // the same on every run.
    std::sort(section_folders.begin(), section_folders.end());
    for (const auto& [sec, dir] : section_folders) {
      std::vector<fs::directory_entry> entries;
      for (const auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e);
      // Also puts "ls.1" before "ls.1.gz", so the uncompressed file is taken when a folder has
      // both.
      std::sort(entries.begin(), entries.end());
      for (const auto& e : entries) {
        ManPageFile f;
        if (!split_page_file_name(e.path().filename().string(), sec, f.name, f.section)) continue;
        const bool link = e.is_symlink(ec);
        if (!link && !e.is_regular_file(ec)) continue;
        // Comes after the checks above, so that an entry they refuse does not claim a title. The
        // title holds the file's own section, so printf(1) and printf(3) both stay.
        if (!titles.insert(f.title()).second) continue;
        f.path = fs::absolute(e.path(), ec);
        f.folder_section = sec;
        found.push_back({std::move(f), link});
      }
    }
  }

  // Page files first, then the links: a link to one of them is another name.
  std::map<fs::path, std::size_t> by_path;
  for (const Found& f : found) {
    if (f.link) continue;
    by_path.emplace(fs::weakly_canonical(f.file.path, ec), set.pages.size());
    set.pages.push_back(f.file);
  }
  std::vector<std::pair<ManAlias, fs::path>> links;
  for (const Found& f : found) {
    if (!f.link) continue;
    // Follows a chain of links to its end, so a link to a link is matched by the final file.
    const fs::path target = fs::weakly_canonical(f.file.path, ec);
    if (auto it = by_path.find(target); it != by_path.end()) {
      links.push_back({{f.file.name, f.file.section, it->second}, target});
    } else if (fs::is_regular_file(target, ec)) {
      // The target is a file outside the set, so the link becomes a page under its own name.
      // Entering the target here makes later links to it aliases of this page.
      by_path.emplace(target, set.pages.size());
      set.pages.push_back(f.file);
    } else {
      set.warnings.push_back(f.file.path.string() + ": a link to a file that does not exist; left out");
    }
  }

  // Sort the pages by section and name; the aliases follow their pages.
  std::vector<std::size_t> order(set.pages.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ManPageFile& x = set.pages[a];
    const ManPageFile& y = set.pages[b];
    if (x.folder_section != y.folder_section) return section_before(x.folder_section, y.folder_section);
    if (x.name != y.name) return x.name < y.name;
    return x.section < y.section;
  });
  // The inverse of `order`, from old index to new. Pages c, a, b give order {1, 2, 0} and
  // new_index {2, 0, 1}, so an alias of page 0 (c) moves to 2.
  std::vector<std::size_t> new_index(order.size());
  std::vector<ManPageFile> sorted;
  for (std::size_t i = 0; i < order.size(); ++i) {
    new_index[order[i]] = i;
    sorted.push_back(std::move(set.pages[order[i]]));
  }
  set.pages = std::move(sorted);
  for (auto& [alias, target] : links) {
    alias.page = new_index[alias.page];
    set.aliases.push_back(alias);
  }
  return set;
}

}  // namespace hdx
