// The document library: the configuration, the volumes with their name
// directories, and the file layer over the one open document (plain or
// packed volume, plain file, or the in-memory document).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/library/library_config.h"
#include "reader/service/docid.h"

namespace lumo {

struct Reader;

class Library {
 public:
  explicit Library(Reader& r) : r_(r) {}

  // Configuration.
  // Reads base name + ".cfg" (else the base name) into config(); any fault
  // ends in the fatal error screen.
  void read_config(const std::string& base_name);
  const LibraryConfig& config() const { return config_; }

  // Volumes and names.
  const Volume* find_volume(std::uint16_t number) const;
  // 1 and the filled docid when the name was found; 0 and a cleared docid when not.
  int find_name(std::string_view name, DocId& id);
  // The offset of a document in a file read without unpacking, skipping deleted entries; 0 if none.
  std::uint32_t lookup_plain_name(std::string_view file_name, std::string_view doc_name);
  // Non-zero and the filled docid when a configured binding for the key leads to a found name.
  int configkeylink(std::uint16_t key, DocId& id);
  // 1 when the docid's file is now the open document, at position 0; 0 when it
  // cannot be opened (the previous open document is then untouched).
  int select_document(const DocId& id);

  // The open document.
  void doc_seek(std::int32_t position);
  // Reads at most count bytes from the position of the last doc_seek; the
  // number read, or a negative number on a read error of a plain file.
  int doc_read(std::uint8_t* buffer, std::uint16_t count);
  std::int32_t doc_tell() const;

  // The in-memory document (the Search Buffer's block of 4108 bytes).
  void memdoc_begin();
  std::uint16_t memdoc_append(const std::uint8_t* bytes, std::uint16_t count);
  std::uint16_t memdoc_length() const;
  void set_memdoc_length(std::uint16_t length);  // only lowers it

 private:
  [[maybe_unused]] Reader& r_;
  LibraryConfig config_;
};

}  // namespace lumo
