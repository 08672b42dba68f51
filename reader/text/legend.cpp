/*
 * Adds text whole or not at all, or shortens it, then writes a NUL after the new end, where the
 * array has a spare byte.
 */
#include "reader/text/legend.h"

#include <algorithm>
#include <cstring>

namespace lumo {

bool Legend::append(std::string_view text, std::size_t limit) {
  limit = std::min(limit, kCapacity);
  if (size_ + text.size() > limit) return false;
  std::memcpy(chars_.data() + size_, text.data(), text.size());
  size_ += text.size();
  chars_[size_] = '\0';
  return true;
}

void Legend::cut(std::size_t length) {
  size_ = std::min(size_, length);
  chars_[size_] = '\0';
}

}  // namespace lumo
