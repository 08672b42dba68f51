// Libraries for the search tests: written by hdxbuild's writer into a
// temporary folder and read back through LibraryFolder and StoredLibrary, as hdxbuild index
// and the benchmarks read them; and the comparison of two result lists.
#pragma once

#include <string>
#include <vector>

#include "fulltext/search_results.h"
#include "hdx/library.h"
#include "tests/hdxbuild/source_tree.h"

namespace fulltext_test {

// A small library whose ranking is known: packed and plain volumes, title
// hits, a users' copy and a users' own document, a contents list and its
// plain file, markup and hidden link data, ae and AE.
hdx::Library small_library();
// The same with a long packed document (a word on its last line), an accented
// title and a second users' own document.
hdx::Library small_library_and_more();

// Writes `lib` as lumo.cfg and its files; returns the configuration's path.
std::filesystem::path write(const hdx::Library& lib, const probe::TempDir& dir);

// One line per hit: title, key, flags, score and first-hit line.
std::string describe(const fulltext::SearchResults& r);

// The titles of the hits in order, "A B C".
std::string titles(const fulltext::SearchResults& r);

}  // namespace fulltext_test
