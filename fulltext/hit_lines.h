// The titles and first-hit lines of the best hits, read again from the
// source: the scan and the index both finish their results this way, so
// both give the same lines.
#pragma once

#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

// For each hit: its title, whether a users' copy stands in, and its first
// hit line, as the source gives the document now. A document the source
// no longer has keeps what the hit held.
void read_hit_lines(std::vector<Hit>& hits, const DocumentSource& source, const Query& query);

}  // namespace fulltext
