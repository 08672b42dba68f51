// A library on disk as a source of documents for the library search, read
// the way the reader reads it: the configuration's volumes (a volume number
// defined twice: the later one; a volume's user twin in place of its file),
// every document of a volume's name directory with the users' copy from the
// user-document file in place of its text, the users' own documents of
// volume 0, and the plain files named by key bindings ("@file") and
// contents lists. Files are found beside the configuration, as named, in
// another letter case, or in their DOS 8.3 form.
//
// Parts: a volume, or for a large volume a slice of it (the documents of
// every kSlices-th hash slot, so that several threads decode it at once),
// then one for the plain files. Each part reads its volume a chunk at a time
// and gives a document's text in pieces, so a search holds no whole volume.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/index/file_stamp.h"

namespace hdx {

class VolumeFile;

class LibraryFolder : public fulltext::DocumentSource {
 public:
  // A volume file larger than slice_bytes is read in slices (at most 8).
  static constexpr std::uintmax_t kSliceBytes = 4 << 20;

  // Throws BuildError when the configuration cannot be read.
  explicit LibraryFolder(const std::filesystem::path& config, std::uintmax_t slice_bytes = kSliceBytes);
  ~LibraryFolder() override;

  std::size_t part_count() const override { return parts_.size() + (plain_files_.empty() ? 0 : 1); }
  void read_part(std::size_t part, fulltext::DocumentSink& sink) const override;
  bool read_document(const fulltext::DocumentKey& key, fulltext::DocumentSink& sink) const override;

  // The library's files as they are now (taken when the folder was opened).
  const std::vector<fulltext::FileStamp>& stamps() const { return stamps_; }
  // A library file by its name now, found as this folder finds it.
  fulltext::FileStamp stamp_now(const std::string& name) const;
  const std::filesystem::path& config() const { return config_; }
  // Configured volumes whose file (and user twin) is not there.
  std::vector<std::string> missing_volumes() const;

 private:
  // A part of a volume: the documents of the hash slots s with s % slices == slice.
  struct Slice {
    std::size_t volume = 0;  // in volumes_
    std::size_t slice = 0;
    std::size_t slices = 1;
  };
  struct VolumeEntry {
    std::uint16_t number = 0;
    std::string name;                       // as configured
    std::optional<std::filesystem::path> path;  // the twin or the file; none when neither is there
    bool packed = false;
  };
  struct PlainEntry {
    std::string name;
    std::filesystem::path path;
    bool contents = false;
    std::string title;
  };
  // The volume files a reading has open, by volume number; the user-document file.
  struct OpenFiles {
    std::map<std::uint16_t, std::unique_ptr<VolumeFile>> volumes;
    std::unique_ptr<VolumeFile> users;
  };

  std::optional<std::filesystem::path> find(const std::string& name) const;
  void read_volume(const VolumeEntry& v, fulltext::DocumentSink& sink, std::optional<std::uint32_t> only,
                   OpenFiles& open, Slice slice) const;
  void read_plain(const PlainEntry& p, fulltext::DocumentSink& sink) const;
  bool named_in_library(const std::string& name, OpenFiles& open) const;

  std::filesystem::path config_;
  std::filesystem::path dir_;
  std::vector<VolumeEntry> volumes_;
  std::vector<Slice> parts_;
  std::vector<PlainEntry> plain_files_;
  std::vector<fulltext::FileStamp> stamps_;
  std::optional<std::filesystem::path> user_file_;
  mutable std::mutex reread_mutex_;  // read_document reads one document at a time
  mutable OpenFiles reread_files_;   // kept open for the next read_document
};

}  // namespace hdx
