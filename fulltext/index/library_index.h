// Answers library searches from the index that index_writer.h writes, with
// the scan's ranking (the index gives each match's phrase counts and
// length, ranking.h scores them), and tells when the index no longer
// matches the library's files.
//
//   auto index = LibraryIndex::open("lumo.fts");      // IndexError when unusable
//   if (!index.changed_files(stamp_now).empty()) ...  // "Library index out of date."
//   SearchResults r = index.search(query, source);     // source: the best hits' lines
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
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
  struct Row {
    std::int64_t id;
    double score;
    std::uint32_t title_words;  // 0 unless the title holds every phrase
  };
  // Fewer rows than the documents / this are looked up one by one.
  static constexpr std::size_t kLookupsPerPass = 16;

  explicit LibraryIndex(const std::filesystem::path& file);
  // Every row of the match in id order, scored as the scan scores
  // (ranking.h); in_title: the title hits' words.
  std::vector<Row> scored_rows(const Query& query, const std::unordered_map<std::int64_t, std::uint32_t>& in_title);

  Database db_;
  std::vector<FileStamp> files_;
  std::size_t documents_ = 0;
  std::optional<std::uint64_t> words_;  // of all documents, as the writer counted them
};

// Where the index of a library lives: beside its configuration, the
// configuration's name with ".fts" for its extension (lumo.cfg: lumo.fts).
std::filesystem::path index_path_for(const std::filesystem::path& config);

}  // namespace fulltext
