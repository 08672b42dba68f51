// Opening documents: the one way any part of the reader changes the
// current document to a new one.
#include "reader/commands/navigator.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "reader/commands/viewer.h"

namespace lumo {

bool Navigator::open_document(const DocId& id, bool user_copy) {
  save_view();
  if (!document_.setupdoc(id, user_copy)) return false;
  history_.push_back(current_view_, document_.ref());
  history_.push_up(current_view_);
  forward_.clear();
  viewer_.home_command();
  save_view();
  const int mode = document_.mode();
  if ((mode == MODE_TEXT || mode == MODE_MENU) && document_.next_line(screen_.win_last_shown()) != 0)
    screen_.show_message("PgDn for more...");
  return true;
}

bool Navigator::open_doc(const DocId& id) { return open_document(id, true); }

bool Navigator::open_indexed(const DocId& id) {
  if (!open_document(id, false)) service_.internal_error("command2", 256, "Can't get indexed document.");
  return true;
}

bool Navigator::open_named(const DocId& id) {
  if (id.bytes[0] != '*' || id.bytes[1] != '*') return open_doc(id);
  const auto end = std::find(id.bytes.begin(), id.bytes.end(), 0);
  const std::string_view name(reinterpret_cast<const char*>(id.bytes.data()),
                              static_cast<std::size_t>(end - id.bytes.begin()));
  DocId found;
  if (!library_.find_name(name, found)) return false;
  return open_doc(found);
}

bool Navigator::open_named(std::string_view name) {
  // A name such as start-up's "**" and entry name is a reference whose
  // bytes are the name from byte 0, NUL-ended, cut to what fits.
  DocId id;
  const std::size_t n = std::min(name.size(), id.bytes.size() - 1);
  std::memcpy(id.bytes.data(), name.data(), n);
  return open_named(id);
}

// Saving the live view of the current document and showing a saved one
// again exactly as it was: header rows, first line, selection.

void Navigator::save_view() {
  ViewRecord& v = current_view_;
  v.window = screen_.window();
  docid_copy(v.doc, document_.ref());
  v.mode = static_cast<std::int16_t>(document_.mode());
  v.submode = static_cast<std::int16_t>(document_.submode());
  v.first_shown = screen_.win_first_shown();
  v.body_top = screen_.win_body_top();
  v.select_pos = viewer_.select_pos();
  v.select_offset = viewer_.select_offset();
}

void Navigator::restore_view() {
  const ViewRecord& v = current_view_;
  Screen& s = screen_;
  search_.set_search_pos(0);

  // Draw the header rows from the document's top with the whole window as
  // body, then put the saved geometry back.
  Window w = v.window;
  int n = w.header_rows;
  w.top = static_cast<std::int16_t>(w.top - w.header_rows);
  w.header_rows = 0;
  s.set_window(w);
  s.win_clear();
  for (TextPos p = document_.next_line(0); n > 0 && p != 0 && s.win_rows_left() > 0; --n) {
    screen_.show_line(p);
    p = document_.next_line(p);
  }
  s.set_window(v.window);

  document_.set_mode(static_cast<DisplayMode>(v.mode));
  document_.set_submode(v.submode);
  s.win_set_body_top(v.body_top);
  viewer_.fill_window(v.first_shown);

  viewer_.set_select_pos(v.select_pos);
  viewer_.set_select_offset(v.select_offset);
  if (v.mode == MODE_MENU)
    viewer_.select_link(v.select_pos, v.select_offset);
  else if (v.mode == MODE_INDEX || v.mode == MODE_LIST)
    viewer_.select_line(v.select_pos);
}

bool Navigator::resume_at(const ViewRecord& here, const ViewHistory& history, const ForwardHistory& forward) {
  if (!document_.setupdoc(here.doc, false)) return false;
  history_ = history;
  forward_ = forward;
  current_view_ = here;
  restore_view();
  return true;
}

// The history commands: back to the previous document (F6, "-") and up to
// the last menu passed (Esc, "+").

int Navigator::go_previous() {
  ViewRecord kept;
  if (!history_.pop_back(kept)) return 0;
  save_view();
  history_.push_up(current_view_);
  forward_.push(current_view_);
  current_view_ = kept;
  if (!document_.setupdoc(current_view_.doc, false))
    service_.internal_error("command2", 172, "can't get previous document.");
  restore_view();
  return 1;
}

void Navigator::previous_document() {
  screen_.show_message(go_previous() ? "Previous document." : "No previous document.");
}

void Navigator::next_document() {
  ViewRecord kept;
  if (!forward_.pop(kept)) {
    screen_.show_message("No next document.");
    return;
  }
  save_view();
  // The document was shown moments ago; should it no longer open (a plain
  // file removed meanwhile), the current one stays, as a refused link does.
  if (!document_.setupdoc(kept.doc, false)) {
    screen_.show_message("Can't get document.");
    return;
  }
  // Going forward is an opening: the document left goes into both
  // histories, so that going back returns to it.
  history_.push_back(current_view_, document_.ref());
  history_.push_up(current_view_);
  current_view_ = kept;
  restore_view();
  screen_.show_message("Next document.");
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
  if (!document_.setupdoc(current_view_.doc, false)) service_.internal_error("command2", 385, "can't get menu.");
  forward_.clear();
  restore_view();
  screen_.show_message("");
}

// Leaving the reader: the exit prompt, and the shell escape that comes back
// to the screen exactly as it was left.

void Navigator::exit_prompt() {
  screen_.show_message("Press Y or Enter to exit program.");
  const KeyCode key = keyboard_.get_key();
  if (key != key::Enter) video_.put_char(static_cast<std::uint8_t>(key & 0xFF));
  if (key == 'y' || key == 'Y' || key == key::Enter) {
    if (exit_hook_) exit_hook_();
    exit_.shutdown(0);
  }
  screen_.show_message("Exit cancelled.");
}

void Navigator::save_screen() { screen_copy_ = pc_.video(); }

void Navigator::restore_screen() {
  if (screen_copy_) {
    pc_.video() = *screen_copy_;
    screen_copy_.reset();
  }
  video_.set_border(static_cast<std::uint8_t>(colors_.border));
}

void Navigator::dos_shell() {
  save_screen();
  // The platform gives the terminal back, clears it, writes the banner and
  // runs the user's shell; its exit status is not looked at.
  pc_.run_shell("Type exit to return to lumo.\n");
  restore_screen();
}

}  // namespace lumo
