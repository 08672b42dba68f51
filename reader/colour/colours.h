// The colour set in effect, the colour file and the colour editor.
#pragma once

#include <string>

#include "reader/colour/color_set.h"

namespace lumo {

struct Reader;

class Colours {
 public:
  explicit Colours(Reader& r) : r_(r) {}

  ColorSet& colors() { return colors_; }
  const ColorSet& colors() const { return colors_; }

  // Reads the colour file; a file that cannot be opened leaves the defaults.
  void load_colors(const std::string& file_name);

 private:
  [[maybe_unused]] Reader& r_;
  ColorSet colors_;
};

}  // namespace lumo
