// The library search without an index: every document of the source is
// read once, in parallel over its parts (one thread per core, each reading
// one part at a time, one document at a time), matched with
// DocumentMatcher and ranked with Ranking. Only the matching documents'
// numbers are kept until the end, so memory does not grow with the
// library's text; the best hits' lines are then read again (hit_lines.h).
#pragma once

#include "fulltext/document_source.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

SearchResults scan_library(const DocumentSource& source, const Query& query, const SearchOptions& options = {});

}  // namespace fulltext
