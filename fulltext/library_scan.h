// The library search without an index: every document of the source is
// read once, the parts in parallel, and matched with DocumentMatcher on
// whichever thread is free (one thread per core, at most 16), then ranked
// with Ranking. Only the matching documents' numbers are kept until the end,
// so memory does not grow with the library's text; the best hits' lines are
// then read again (hit_lines.h). A reader calls search_library
// (index/library_search.h), which uses the index while it is current.
#pragma once

#include "fulltext/document_source.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options = {});

}  // namespace fulltext
