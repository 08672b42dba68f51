// The name directory of a volume: the hash slot of the name, then the chain
// of directory entries that starts there (volume_format.h). Every entry of
// the chain is looked at once; a name is compared without the letter case
// of A-Z.
#pragma once

#include <cstdint>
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

 private:
  FileLayer& layer_;
};

}  // namespace lumo
