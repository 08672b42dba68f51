// The library search, as a reader runs it:
//
//   const auto query = fulltext::Query::parse(typed);        // code page 437
//   if (query.empty()) ...                                    // no words to search for
//   SearchResults r;
//   try {                                                     // an index beside the configuration?
//     auto index = LibraryIndex::open(index_path_for(config));
//     if (index.changed_files(stamp_now).empty())
//       r = index.search(query, source);
//     else
//       ... "Library index out of date.", then scan
//   } catch (const IndexError&) { ... no usable index: scan }
//   r = scan_library(source, query);
//   r.matched documents; r.hits: key, title, line (LFs before it), line_text
//
// The library search without an index: every document of the source is
// read once, the parts in parallel, and matched with DocumentMatcher on
// whichever thread is free (one thread per core), then ranked with Ranking. Only the matching documents'
// numbers are kept until the end, so memory does not grow with the
// library's text; the best hits' lines are then read again (hit_lines.h).
#pragma once

#include "fulltext/document_source.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options = {});

}  // namespace fulltext
