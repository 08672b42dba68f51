// The history commands: back to the previous document (F6, "-") and up to
// the last menu passed (Esc, "+").
#include "reader/reader.h"

namespace lumo {

int Navigator::go_previous() {
  ViewRecord kept;
  if (!history_.pop_back(kept)) return 0;
  save_view();
  history_.push_up(current_view_);
  current_view_ = kept;
  if (r_.document.setupdoc(current_view_.doc, 0) == 0)
    r_.service.internal_error("command2", 172, "can't get previous document.");
  restore_view();
  return 1;
}

void Navigator::previous_document() {
  r_.screen.show_message(go_previous() ? "Previous document." : "No previous document.");
}

void Navigator::menu_command() {
  ViewRecord menu;
  bool found = false;
  while (!found && history_.pop_up(menu)) found = menu.mode == MODE_MENU;
  if (!found) {
    // No menu left to go up to. A cancelled exit leaves the current
    // document and "Exit cancelled." as they are.
    exit_prompt();
    return;
  }
  current_view_ = menu;
  if (r_.document.setupdoc(current_view_.doc, 0) == 0) r_.service.internal_error("command2", 385, "can't get menu.");
  restore_view();
  r_.screen.show_message("");
}

}  // namespace lumo
