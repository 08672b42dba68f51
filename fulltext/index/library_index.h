// Answers library searches from the index that index_writer.h writes, with
// the scan's ranking (FTS5's bm25 computes the same scores), and tells when
// the index no longer matches the library's files.
//
//   auto index = LibraryIndex::open("lumo.fts");      // IndexError when unusable
//   if (!index.changed_files(stamp_now).empty()) ...  // "Library index out of date."
//   SearchResults r = index.search(query, source);     // source: the best hits' lines
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/index/file_stamp.h"
#include "fulltext/index/sqlite_handle.h"
#include "fulltext/query.h"
#include "fulltext/search_results.h"

namespace fulltext {

class LibraryIndex {
 public:
  // Throws IndexError when the file is missing, not an index, or of another format.
  static LibraryIndex open(const std::filesystem::path& file);

  const std::vector<FileStamp>& files() const { return files_; }
  // The names of the library files that differ now from when the index was
  // written (size, modification time, there or not); empty: the index is current.
  std::vector<std::string> changed_files(const StampFunction& stamp_now) const;

  // The same results as scan_library over the source the index was written
  // from. The source is read only for the best hits' lines.
  SearchResults search(const Query& query, const DocumentSource& source, const SearchOptions& options = {});

 private:
  explicit LibraryIndex(const std::filesystem::path& file);

  Database db_;
  std::vector<FileStamp> files_;
  std::size_t documents_ = 0;
};

// Where the index of a library lives: beside its configuration, the
// configuration's name with ".fts" for its extension (lumo.cfg: lumo.fts).
std::filesystem::path index_path_for(const std::filesystem::path& config);

}  // namespace fulltext
