// Names for imported documents that the library format accepts: at most 63
// characters of code page 437, unique when the letters A to Z are compared
// without case, never beginning with "*", "(" or "@" (the reader's name
// syntax takes those as a lookup in all volumes, a volume qualifier or a
// plain file), without
// control characters or the " ->" that separates an index entry from its
// target. A wanted name that does not fit is cut, and a name taken already
// gets "~2", "~3" ... at its end.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace hdx {

class DocumentNames {
 public:
  static constexpr std::size_t kMaxName = 63;

  // A fresh name as close to `wanted` (UTF-8) as the format allows.
  std::string claim(std::string_view wanted);

  std::size_t changed() const { return changed_; }  // names that had to be cut or numbered

 private:
  std::set<std::string> taken_;  // folded
  std::size_t changed_ = 0;
};

}  // namespace hdx
