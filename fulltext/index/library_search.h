// The library search as a reader runs it: from the index when there is one
// and it matches the library's files, else by scanning the library.
//
//   const auto r = fulltext::search_library(source, fulltext::Query::parse(typed),
//                                           fulltext::index_path_for(config), stamp_now);
//   if (r.index == fulltext::IndexUse::OutOfDate) show "Library index out of date."
//   r.results: matched, hits (key, title, line, line_text), best first
#pragma once

#include <filesystem>

#include "fulltext/document_source.h"
#include "fulltext/index/file_stamp.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

enum class IndexUse {
  None,        // no index beside the configuration: scanned
  Used,        // answered from the index
  OutOfDate,   // an index whose files differ from the library's now: scanned
  Unreadable,  // a file that is no index of this format, or failed while read: scanned
};

struct LibrarySearchResult {
  SearchResults results;
  IndexUse index = IndexUse::None;
};

// `stamp_now` stamps a library file by the name the index recorded (how the
// reader finds the library's files); the same results whichever way they come.
LibrarySearchResult search_library(const DocumentSource& source, const Query& query,
                                   const std::filesystem::path& index_file, const StampFunction& stamp_now,
                                   const SearchOptions& options = {});

}  // namespace fulltext
