/*
 * Tries the index first and falls back to a full scan, with r.index recording the reason. An
 * IndexError from opening or from searching leads to the same scan.
 */
#include "fulltext/index/library_search.h"

#include "fulltext/index/library_index.h"
#include "fulltext/library_scan.h"

namespace fulltext {

LibrarySearchResult search_library(const DocumentSource& source, const Query& query,
                                   const std::filesystem::path& index_file, const StampFunction& stamp_now,
                                   const SearchOptions& options) {
  LibrarySearchResult r;
  // With an error code, exists does not throw; a path that cannot be checked counts as no index.
  std::error_code ec;
  if (std::filesystem::exists(index_file, ec)) {
    try {
      auto index = LibraryIndex::open(index_file);
      if (!index.changed_files(stamp_now).empty()) {
        r.index = IndexUse::OutOfDate;
      } else {
        // A search that throws leaves r.results unassigned, so the scan starts from an empty
        // result.
        r.results = index.search(query, source, options);
        r.index = IndexUse::Used;
        return r;
      }
    } catch (const IndexError&) {
      r.index = IndexUse::Unreadable;
    }
  }
  r.results = scan_library(source, query, options);
  return r;
}

}  // namespace fulltext
