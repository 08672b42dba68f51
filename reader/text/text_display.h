// What setting up a document tells the screen above it: whether a vertical
// bar ends the lines it shows (only in a contents list). The screen layer
// implements it; the text layer only calls it.
#pragma once

namespace lumo {

class TextDisplay {
 public:
  virtual ~TextDisplay() = default;

  // On: the vertical bar ends texts; off: it is ordinary text.
  virtual void set_bar_terminator(bool on) = 0;
};

}  // namespace lumo
