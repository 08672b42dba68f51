// Turns rendered manual pages into a library:
//
//   volume 1000 contents.ddb_packed   the entry menu "Manual pages" (one link
//                                     per section, A for all), an index per
//                                     section and the whole index
//   volume 1001 man1.ddb_packed       the pages of section 1: "ls(1)", ...
//   volume 1008 man8.ddb_packed       (digits 1000 + n, other sections 1010 on)
//
// An index lists every name of every page: the section at level 0, then
// "name(n) - description" (from the page's NAME section) at level 1.
//
// A page keeps the columns of its rendering. A bold or underlined stretch
// becomes highlight markup: its "[" and "]" take the place of the blanks
// around it (a stretch at the start of a line gets a "[" before it, one at
// the end a "]" after it), and stretches closer than two blanks join, so
// that no column moves and no erase byte stands in the text:
//
//   rendering   "       ls [OPTION]... [FILE]..."   (ls, OPTION, FILE bold)
//   text        "      [ls] \[OPTION\]... \[FILE\]..."   (roughly)
//
// A reference name(n) to an installed page gets a link mark before it,
// "<A>grep(1)", and the page a link entry A; the same page referred to
// again takes the same label. A document holds at most 56 links: the
// references of SEE ALSO come first, references beyond the limit stay text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hdx/library.h"
#include "import/man_pages.h"
#include "import/man_renderer.h"

namespace hdx {

struct ManPage {
  ManPageFile file;
  std::optional<ManRendering> rendering;  // none: the page failed to render and is left out
};

struct ManImportCounts {
  std::size_t pages = 0;      // documents of pages
  std::size_t names = 0;      // index entries
  std::size_t links = 0;      // link entries of the pages
  std::size_t skipped = 0;    // pages left out
  std::size_t mapped = 0;     // characters replaced by their nearest code-page form
  std::size_t unmapped = 0;   // characters without one, shown as "?"
  std::size_t shortened = 0;  // document names shortened to fit 63 characters
};

class ManLibraryBuilder {
 public:
  // `aliases` index into `pages` (other names: symbolic links to a page).
  ManLibraryBuilder(std::vector<ManPage> pages, std::vector<ManAlias> aliases);

  // Builds the library, converting the pages on `threads` threads.
  Library build(unsigned threads = 1);

  const ManImportCounts& counts() const { return counts_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

  // The document name of a page title: "ls(1)" as it stands; a title too
  // long for a name (or one the reader would take for a qualifier) is cut
  // and numbered: "gcloud_alpha_..~3(1)". Exposed for tests.
  static std::string document_name(const std::string& title, int number);

 private:
  struct PageInfo {
    std::string doc_name;            // empty: the page is left out
    std::vector<std::string> titles;  // its index entries: "gzip(1)", "gunzip(1)"
    std::string description;         // from NAME, code page 437 ready
  };
  void read_names();
  void name_documents();
  std::optional<std::size_t> resolve(const std::string& name, const std::string& section) const;
  Document page_document(std::size_t page, ManImportCounts& counts, std::vector<std::string>& warnings) const;
  void add_indexes(Volume& contents);

  std::vector<ManPage> pages_;
  std::vector<ManAlias> aliases_;
  std::vector<PageInfo> info_;
  ManImportCounts counts_;
  std::vector<std::string> warnings_;
  std::vector<std::string> sections_;                  // section folders present, in order
  std::unordered_map<std::string, std::size_t> by_title_;   // "ls(1)" -> page
  std::unordered_map<std::string, std::size_t> by_folder_;  // "openssl" + section folder -> page
};

}  // namespace hdx
