// One of the reader's state files of the current library, in the reader's
// state folder: "<kind>-<hash>", the hash being of the configuration file's
// real path, so that every library has its own and none is written into a
// library's folder. Read as outside input, written whole or not at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "reader/library/library.h"

namespace lumo {

class StateFile {
 public:
  StateFile(const Library& library, Pc& pc, std::string kind) : library_(library), pc_(pc), kind_(std::move(kind)) {}

  // Its path; empty when there is no state folder or no library read yet.
  std::string path() const;
  // The real path of the library's configuration, which the file names inside.
  std::string library_key() const;
  // Its text; nothing when it does not exist, an empty text when it cannot
  // be read or is too long to be one of ours.
  std::optional<std::string> read() const;
  // False when it could not be written (nothing changed then).
  bool write(std::string_view text) const;

 private:
  const Library& library_;
  Pc& pc_;
  std::string kind_;
};

}  // namespace lumo
