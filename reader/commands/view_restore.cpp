// Saving the live view of the current document and showing a saved one
// again exactly as it was: header rows, first line, selection.
#include "reader/reader.h"

namespace lumo {

void Navigator::save_view() {
  ViewRecord& v = current_view_;
  v.window = r_.screen.window();
  docid_copy(v.doc, r_.document.ref());
  v.mode = static_cast<std::int16_t>(r_.document.mode());
  v.submode = static_cast<std::int16_t>(r_.document.submode());
  v.first_shown = r_.screen.win_first_shown();
  v.body_top = r_.screen.win_body_top();
  v.select_pos = r_.viewer.select_pos();
  v.select_offset = r_.viewer.select_offset();
}

void Navigator::restore_view() {
  const ViewRecord& v = current_view_;
  Screen& s = r_.screen;
  r_.search.set_search_pos(0);

  // Draw the header rows from the document's top with the whole window as
  // body, then put the saved geometry back.
  Window w = v.window;
  int n = w.header_rows;
  w.top = static_cast<std::int16_t>(w.top - w.header_rows);
  w.header_rows = 0;
  s.set_window(w);
  s.win_clear();
  for (TextPos p = r_.document.next_line(0); n > 0 && p != 0 && s.win_rows_left() > 0; --n) {
    r_.document.show_line(p);
    p = r_.document.next_line(p);
  }
  s.set_window(v.window);

  r_.document.set_mode(static_cast<DisplayMode>(v.mode));
  r_.document.set_submode(v.submode);
  s.win_set_body_top(v.body_top);
  r_.viewer.fill_window(v.first_shown);

  r_.viewer.set_select_pos(v.select_pos);
  r_.viewer.set_select_offset(v.select_offset);
  if (v.mode == MODE_MENU)
    r_.viewer.select_link(v.select_pos, v.select_offset);
  else if (v.mode == MODE_INDEX || v.mode == MODE_LIST)
    r_.viewer.select_line(v.select_pos);
}

}  // namespace lumo
