// A library's documents as the reader sees them, as a source for the
// search, over its files (library_storage.h):
//
//   every document of a volume's name directory, in file order
//     (all hash chains walked at once, always from the smallest offset not
//     yet visited, so a packed volume's chunks are decoded once);
//   the users' copy in place of a library document's text (its key stays
//     the library document's: opening it shows the copy);
//   the users' own documents of volume 0 (not copies of a library document);
//   the plain files of key bindings and of the contents lists among them.
//
// Parts: a volume, or for a volume file of more than slice_bytes a slice of
// it (the documents of every n-th hash slot, at most 8 slices, so that
// several threads decode it at once), then one for the plain files. Texts
// go to the sink in pieces (4 KiB first, up to 64 KiB), so nothing holds a
// whole volume or document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/library_storage.h"

namespace fulltext {

class StoredLibrary : public DocumentSource {
 public:
  static constexpr std::uint64_t kSliceBytes = 4 << 20;

  // Reads the contents lists among the plain files now; throws what the storage throws.
  explicit StoredLibrary(const LibraryStorage& storage, std::uint64_t slice_bytes = kSliceBytes);

  std::size_t part_count() const override { return parts_.size() + (plain_files_.empty() ? 0 : 1); }
  void read_part(std::size_t part, DocumentSink& sink) const override;
  bool read_document(const DocumentKey& key, DocumentSink& sink) const override;

  // The plain files the library names (key bindings, contents lists), there or not.
  const std::vector<std::string>& plain_file_names() const { return plain_file_names_; }

 private:
  struct Part {
    std::uint16_t volume = 0;
    std::string name{};  // for messages
    std::size_t slice = 0;
    std::size_t slices = 1;
  };
  struct PlainFile {
    std::string name;
    bool contents = false;
    std::string title;
  };

  // The files a reading has open.
  struct OpenFiles {
    std::map<std::uint16_t, std::unique_ptr<StoredBytes>> volumes;
    std::unique_ptr<StoredBytes> users;
  };

  void read_volume(std::uint16_t volume, DocumentSink& sink, std::optional<std::uint32_t> only, Part part,
                   OpenFiles& open) const;
  void read_plain(const PlainFile& p, DocumentSink& sink) const;

  const LibraryStorage& storage_;
  mutable std::mutex reread_mutex_;  // read_document reads one document at a time,
  mutable OpenFiles reread_files_;   // with the files of the last ones kept open
  std::vector<Part> parts_;
  std::vector<PlainFile> plain_files_;
  std::vector<std::string> plain_file_names_;
};

}  // namespace fulltext
