// Writes the full-text index of a library: an SQLite database with
//
//   meta(key, value)        "format" = kIndexFormat; "words" = the words of
//                           all documents (an index without it is read too)
//   files(name, present, size, mtime_ns)    the library's files as read
//   docs(id, kind, volume, offset, file, title, user_copy, title_words)
//   words(title, body)      FTS5, contentless, the "ascii" tokenizer over
//                           words already folded (text_walker.h), so that
//                           FTS5 sees exactly the scan's words
//
// A document's id is its place in library order: volume << 32 | offset for
// the documents of volumes, 2^48 + its rank by name for plain files, so that
// ordering by id breaks ties as the scan does. The file is written under a
// temporary name beside `out` and renamed when complete: an index is there
// whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/index/file_stamp.h"

namespace fulltext {

inline constexpr const char* kIndexFormat = "lumo-fulltext 1";

struct IndexSummary {
  std::size_t documents = 0;
  std::size_t words = 0;
};

// Throws IndexError (sqlite_handle.h) or the source's exception; leaves no
// file behind then.
IndexSummary write_index(const DocumentSource& source, const std::vector<FileStamp>& files,
                         const std::filesystem::path& out);

}  // namespace fulltext
