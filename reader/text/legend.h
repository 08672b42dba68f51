// The legend of the current document: the labels of its link record, each
// after a blank, as the "Valid links are" reply shows them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lumo {

// The labels of a link record, each after a blank, as the "Valid links are"
// reply shows them; at most 255 characters.
class Legend {
 public:
  static constexpr std::size_t kCapacity = 255;

  std::string_view view() const { return {chars_.data(), size_}; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Appends the text when it fits within `limit` characters in all; false when not.
  bool append(std::string_view text, std::size_t limit = kCapacity);
  // Ends the text at `length` (no longer than it is).
  void cut(std::size_t length);

 private:
  std::array<char, kCapacity + 1> chars_{};
  std::size_t size_ = 0;
};

}  // namespace lumo
