// The mouse in the command loop: what a click or a wheel notch stands for.
//
//   wheel up / down              three lines: Up or Down three times, the
//                                arrow keys' own scrolling and cursor moves
//   left click on a link mark    (menu) selects it and follows it, as Enter
//   left click on a line         (index, list, contents list, the Search
//                                Buffer, generated lists) selects the line
//                                when it is selectable and opens it, as Enter
//   left click on a key hint     "F6 to go back", "F1-HELP" on the message
//                                line, when shown: that key
//   right click                  F6, back
//   anything else                nothing at all (the message stays)
//
// A key that a report stands for is run by the command loop as if it were
// typed, so a document's key link or a library's binding of that key still
// takes it first. Rows and columns are cells of the 80x25 screen; the
// terminal backend has mapped them already.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/input.h"
#include "platform/pc.h"
#include "reader/commands/link_marks.h"
#include "reader/commands/viewer.h"
#include "reader/screen/screen.h"
#include "reader/service/service.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

class MouseCommands {
 public:
  // Runs a key through the command loop as if it were typed.
  using PressKey = std::function<void(KeyCode)>;

  MouseCommands(Document& document, Screen& screen, Viewer& viewer, Service& service, const Pc& pc, PressKey press)
      : document_(document),
        screen_(screen),
        viewer_(viewer),
        pc_(pc),
        press_(std::move(press)),
        marks_(document, screen, service) {}

  // Lines a wheel notch scrolls.
  static constexpr int kWheelLines = 3;

  void act(const MouseEvent& event);

 private:
  void left_click(int row, int col);
  // The key of the hint shown at column `col` of the message line.
  std::optional<KeyCode> hint_at(int col) const;
  // The document line shown at a row of the window's body; 0 for none.
  TextPos line_at_row(int row);
  // The offset after the "<" of the link mark whose highlight covers the
  // column of line p, the nearest one where two touch.
  std::optional<int> mark_at(TextPos p, int col);
  // Whether a label names an entry of the document's link table.
  bool is_link_label(std::string_view label) const;

  Document& document_;
  Screen& screen_;
  Viewer& viewer_;
  const Pc& pc_;
  PressKey press_;
  LinkMarks marks_;
};

}  // namespace lumo
