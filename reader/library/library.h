// The document library: the configuration, the volumes with their name
// directories, and the file layer over the one open document (plain or
// packed volume, plain file, or the in-memory document).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "reader/library/file_layer.h"
#include "reader/library/library_config.h"
#include "reader/library/name_directory.h"
#include "reader/library/volume_name_filter.h"
#include "reader/library/volume_scout.h"
#include "reader/library/volume_format.h"
#include "reader/service/docid.h"
#include "reader/service/service.h"

namespace lumo {

class Library {
 public:
  Library(Pc& pc, Service& service);

  // Configuration.
  // Reads base name + ".cfg" (else the base name) into config(); any fault
  // ends in the fatal error screen. `found_on_path` is the configuration
  // file of a library found on the library path, read in their place.
  void read_config(const std::string& base_name, const std::string& found_on_path = {});
  // The longest base name that fits the name buffer with ".cfg".
  static constexpr std::size_t kMaxBaseName = 59;
  const LibraryConfig& config() const { return config_; }
  // The configuration file read, as an absolute path; empty before.
  const std::string& config_path() const { return config_path_; }

  // Volumes and names.
  const Volume* find_volume(std::uint16_t number) const;
  static const KeyDef* find_keydef(const std::vector<KeyDef>& keys, std::uint16_t key);
  // True and the filled docid when the name was found; false and a cleared docid when not.
  bool find_name(std::string_view name, DocId& id);
  // The offset of a document in a volume (plain, packed or its user twin); 0
  // if the file cannot be opened or the name is not in it.
  std::uint32_t lookup_name(std::string_view volume_name, std::string_view doc_name);
  // The offset of a document in a file read without unpacking, skipping deleted entries; 0 if none.
  std::uint32_t lookup_plain_name(std::string_view file_name, std::string_view doc_name);
  // True and the filled docid when a configured binding for the key leads
  // to a found name. The bindings are those of the domain of the current
  // document's volume, then the library's.
  bool configkeylink(std::uint16_t key, DocId& id, const DocId& current);
  // The handle of the docid's file with the pending start and length set;
  // a handle that is not open (-1) when the docid cannot be opened.
  DocHandle open_ref(const DocId& id);
  // True when the docid's file is now the open document, at position 0; false when it
  // cannot be opened (the previous open document is then untouched).
  bool select_document(const DocId& id);
  // Whether the file of a configured volume (its user twin or the file
  // itself) can be found, without opening it.
  bool volume_file_exists(std::uint16_t number) const;

  // The open document.
  void doc_seek(std::int32_t position) { layer_.doc_seek(position); }
  // Reads at most count bytes from the position of the last doc_seek; the
  // number read, or a negative number on a read error of a plain file.
  int doc_read(std::uint8_t* buffer, std::uint16_t count) { return layer_.doc_read(buffer, count); }
  std::int32_t doc_tell() const { return layer_.doc_tell(); }

  // The in-memory document (the Search Buffer's block of 4108 bytes).
  void memdoc_begin() { layer_.memdoc_begin(); }
  std::uint16_t memdoc_append(const std::uint8_t* bytes, std::uint16_t count) {
    return layer_.memdoc_append(bytes, count);
  }
  std::uint16_t memdoc_length() const { return layer_.memdoc_length(); }
  void set_memdoc_length(std::uint16_t length) { layer_.set_memdoc_length(length); }  // only lowers it

  // A generated document (generated_document.h), made or made again.
  void set_generated(std::uint8_t name, std::vector<std::uint8_t> bytes) {
    layer_.set_generated(name, std::move(bytes));
  }

  FileLayer& file_layer() { return layer_; }

  // The file where what is known of the volumes' names is kept from one
  // run to the next (volume_name_filter.h), read now; empty for none.
  void use_name_record(std::string path);
  const VolumeNameFilter& name_record() const { return names_; }

 private:
  // The "user" domain and volume 0 that every configuration starts with.
  void install_builtin_records();
  // Opens a volume's user twin (plain) or else the volume file itself
  // (packed when its name says so), with the chunk caches emptied; the
  // handle is not open when neither opens.
  // The file a volume is read from and how.
  struct VolumeFile {
    std::string path;
    bool packed = false;
  };
  // The file open_volume_file would try first (the user twin when it is
  // there, else the volume file); none when neither is there.
  std::optional<VolumeFile> volume_file(std::string_view volume_name) const;
  DocHandle open_volume_file(std::string_view volume_name, VolumeFile* opened = nullptr);
  // Whether a lookup of the name may pass over the volume without opening
  // it: its file is recorded in its present state without the name. Safe
  // to call from several threads at once while nothing is recorded.
  bool passable_unopened(std::string_view volume_name, const VolumeNameFilter::Holders& holders) const;
  // lookup_name with what the record says of the name (none: nothing recorded).
  std::uint32_t lookup_in_volume(std::string_view volume_name, std::string_view doc_name,
                                 const VolumeNameFilter::Holders* holders);
  // Records the names of a volume file that did not hold a looked-up name,
  // when the whole of its directory reads without a fault.
  void record_names(DocHandle& file, const VolumeFile& opened);
  void save_name_record();
  static constexpr std::int64_t kLongestNameRecord = 64 << 20;

  Pc& pc_;
  Service& service_;
  LibraryConfig config_;
  std::string config_path_;
  FileLayer layer_;
  NameDirectory directory_{layer_};
  VolumeNameFilter names_;
  std::string names_path_;
  // Names of volumes read while helpers look ahead in the record, recorded
  // once they are done.
  struct Deferred {
    VolumeFile file;
    FileIdentity identity;
    std::vector<std::uint32_t> keys;
  };
  bool defer_records_ = false;
  std::vector<Deferred> deferred_;
  std::int32_t pending_start_ = 0;
  std::int32_t pending_length_ = 0;
};

}  // namespace lumo
