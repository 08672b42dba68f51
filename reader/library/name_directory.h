// The name directory of a volume: the hash slot of the name, then the chain
// of directory entries that starts there (volume_format.h). Every entry of
// the chain is looked at once; a name is compared without the letter case
// of A-Z.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "reader/library/file_layer.h"

namespace lumo {

class NameDirectory {
 public:
  explicit NameDirectory(FileLayer& layer) : layer_(layer) {}

  // The document offset of the name in the open file; 0 when it is not
  // there. Deleted entries are passed over with skip_deleted; packed_reads
  // reads through the file layer (unpacking a packed volume), else the file
  // is read directly and the layer's state left alone.
  std::uint32_t search(DocHandle& file, std::string_view doc_name, bool skip_deleted, bool packed_reads);

  // Every name that search (through the file layer, deleted entries
  // included) could compare, each chain walked as search walks it, but the
  // entries of all chains in the order of their offsets, so that a packed
  // volume is unpacked about once. Every read search could make for any
  // name is made here. False, with nothing more given, when the directory
  // has more than max_slots slots or more than max_entries entries.
  bool walk_names(DocHandle& file, std::size_t max_slots, std::size_t max_entries,
                  const std::function<void(std::string_view)>& each);

 private:
  FileLayer& layer_;
};

}  // namespace lumo
