/*
 * Runs a search and turns its outcome into what the screen shows: nothing new, the freshly built
 * Search Buffer opened through the navigator, or a window drawn around the line found. The buffer
 * pool stays pinned from before the search until its outcome has been shown.
 */
#include "reader/commands/search_commands.h"

#include <algorithm>

#include "reader/commands/navigator.h"
#include "reader/commands/viewer.h"

namespace lumo {

void SearchCommands::search_command() {
  if (document_.current().ref == Search::search_buffer_id()) {
    screen_.show_message("Can't search the Search Buffer.");
    return;
  }
  // Each case below breaks out of the switch instead of returning, so that unpin_buf is reached; a
  // return added there would skip it.
  pool_.pin_buf();
  switch (search_.ask_and_search()) {
    case Search::Outcome::nothing:
      break;
    case Search::Outcome::index_built:
      navigator_.open_named(Search::search_buffer_id());
      // The truncation notice outlives the drawing of the new document.
      if (search_.truncated()) screen_.show_message("Too many items -- search truncated.");
      break;
    case Search::Outcome::line_found:
      show_found_line();
      break;
  }
  pool_.unpin_buf();
  // The window's selected line becomes current again.
  document_.pos_ptr(viewer_.select_pos());
}

void SearchCommands::show_search_buffer() {
  if (!navigator_.open_named(Search::search_buffer_id())) screen_.show_message("No index search has been done.");
}

void SearchCommands::show_found_line() {
  const TextPos found = search_.found_line();
  const int column = search_.found_column();
  // Stays -1 when the drawing loop ends before reaching the line found, and then nothing is
  // highlighted.
  int found_row = -1;
  for (TextPos t = viewer_.centre_top(found); t != 0 && screen_.win_rows_left() != 0; t = document_.next_line(t)) {
    if (t == found) found_row = screen_.win_cursor_row();
    screen_.show_line(t);
  }
  if (found_row >= 0 && search_.found_length() > 0) {
    // The last column is inclusive: a hit of length 5 at column 10 ends at 14. A longer hit is cut
    // at the screen's last column.
    const int last = std::min(column + search_.found_length() - 1, kScreenCols - 1);
    screen_.highlight_cells(found_row, column, found_row, last);
  }
  if (document_.is_index_or_list()) viewer_.select_first(document_.prev_line(found));
}

}  // namespace lumo
