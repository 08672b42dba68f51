// A library as a static web site: one page per document and plain file, the
// entry document as index.html, a search page over the indexes, a style
// sheet with the reader's colours.
//
//   SITE/index.html     the entry document
//   SITE/<name>.html    every other document and plain file
//   SITE/search.html    the outlines of every index, filtered as one types
//   SITE/search.js      (written when the library has an index)
//   SITE/style.css
//
// The same library always gives the same bytes; the site is written whole
// or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hdx/extract.h"
#include "html/site_colours.h"

namespace hdx::html {

struct SiteOptions {
  SiteColours colours{};
  std::string lang = "en";  // the pages' lang attribute
};

struct SiteReport {
  std::size_t pages = 0;                // HTML pages, the search page included
  std::size_t links = 0;                // links of the documents to other pages
  std::vector<std::string> unresolved;  // "Main: link <Q> leads to no document (raw(7,12345))"
};

struct Site {
  std::vector<std::pair<std::string, std::string>> files;  // name, contents, in writing order
  SiteReport report;
};

// Throws BuildError when the entry document is in no volume or the
// language tag is not one.
Site build_site(const ReadLibrary& library, const SiteOptions& options);

// read_library, build_site, then every file into `out` (created when
// missing; a folder that is not empty only with `force`).
struct WrittenSite {
  SiteReport report;
  std::vector<std::string> warnings;  // what reading the library noticed
};
WrittenSite write_site(const std::filesystem::path& config, const std::filesystem::path& out,
                       const SiteOptions& options, bool force);

}  // namespace hdx::html
