// The colour set in effect, the colour file and the colour editor.
#pragma once

#include <functional>
#include <string>

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/screen/color_set.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/service/service.h"

namespace lumo {

class Colors {
 public:
  // redraw_document shows the current document again from its top, as the
  // Home command does: the commands above this layer know how.
  Colors(ColorSet& colors, Screen& screen, Video& video, Keyboard& keyboard, Service& service, Pc& pc,
         std::function<void()> redraw_document)
      : colors_(colors),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        service_(service),
        pc_(pc),
        redraw_document_(std::move(redraw_document)) {}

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

  ColorSet& colors_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Service& service_;
  Pc& pc_;
  std::function<void()> redraw_document_;
  std::string file_path_ = "colors.hdx";  // where the set was found, or is to be written
};

}  // namespace lumo
