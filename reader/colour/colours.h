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

  // Reads the colour file at start; a file that cannot be opened leaves the
  // defaults, a file shorter than the set ends in co205. The file's name is
  // kept for save_colors.
  void load_colors(const std::string& file_name);
  // Writes the set to the colour file; false when the file could not be
  // written (the old file is then as it was). A short write ends in co215.
  bool save_colors();

  // The Alt-F9 command.
  void color_editor();
  // Shows the effect of a changed item on the screen at once.
  void colrset(int item);

 private:
  void show_item(int item);
  // The Home command of the document window: the document shown again from
  // its top in the new colours.
  void redraw_document();

  Reader& r_;
  ColorSet colors_;
  std::string file_path_ = "colors.hdx";  // where the set was found, or is to be written
};

}  // namespace lumo
