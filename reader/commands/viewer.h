// The document window's filling, scrolling, cursors and selection.
//
// The window shows lines of the current document named by TextPos values;
// the Screen keeps which lines are shown (first_shown, last_shown) and where
// the body begins (body_top, below the fixed header lines). Two cursors run
// over what is shown:
//
//   link cursor (menus)        select_pos = the line, select_offset = the
//                              byte after the mark's "<"; mark_first..last
//                              = the highlighted columns of that line
//   line cursor (index, list)  select_pos = the highlighted line
//
// Highlight columns are byte offsets of the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "reader/commands/link_marks.h"
#include "reader/keyboard/keyboard.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/search/search.h"
#include "reader/service/service.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

class LinkFollower;
class Navigator;

class Viewer {
 public:
  Viewer(Document& document, Screen& screen, Video& video, Keyboard& keyboard, Service& service, Search& search,
         Navigator& navigator, LinkFollower& links)
      : document_(document),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        service_(service),
        search_(search),
        navigator_(navigator),
        links_(links) {}

  // Key commands.
  void home_command();
  void end_command();
  void page_down();
  void page_up();
  void cursor_down();
  void cursor_up();
  void space_command();
  void tab_command();
  void enter_command();
  void show_control_command();
  // Letters and digits that no key link or binding took.
  void typed_key(KeyCode key);

  // Window filling.
  void fill_window(TextPos p);
  // Clears the body and returns the line that, put at the top, shows p in
  // the middle of the body.
  TextPos centre_top(TextPos p);
  // A line above p for callers that take next_line of it (n - 1 lines above
  // p, or body_top, or the first line, whichever comes first).
  TextPos back_lines(int n, TextPos p);

  // Selection.
  static constexpr TextPos kLastPlace = -1;  // select_first: the last place shown
  void select_first(TextPos p);
  void select_link(TextPos p, int offset);
  void select_line(TextPos p);
  void select_typed_link(std::string_view label);
  // A click's selection: the link mark at `offset` of line p (menus), or
  // line p (index and list), in place of the selection before.
  void select_clicked(TextPos p, int offset);
  bool is_selectable(TextPos p);
  TextPos next_selectable(TextPos p);
  TextPos prev_selectable(TextPos p);

  // Selection state, saved and restored with every view.
  TextPos select_pos() const { return select_pos_; }
  void set_select_pos(TextPos p) { select_pos_ = p; }
  std::int16_t select_offset() const { return select_offset_; }
  void set_select_offset(std::int16_t offset) { select_offset_ = offset; }
  std::int16_t mark_first() const { return mark_first_; }
  std::int16_t mark_last() const { return mark_last_; }

  bool show_control() const { return show_control_; }

  // Puts the terminal cursor on the selected link mark or line, so that a
  // screen reader or braille display follows the selection; false (the
  // cursor left where it was) when nothing selected is shown.
  bool cursor_to_selection();

  // Entry commands behind Enter and the letter keys.
  void select_doc();
  void follow_selected();
  void index_jump(char letter);

 private:
  // Reading the current document.
  TextPos next(TextPos p);
  TextPos prev(TextPos p);
  // The bytes of a line up to and including its line feed; empty for 0.
  std::string line_text(TextPos p);
  int mode();
  bool is_list_mode();  // index or list

  // Scrolling.
  void line_down();
  void line_up();
  void fix_header();

  // Line cursor.
  int row_of(TextPos p);
  void deselect_line(TextPos p);
  void line_cursor_down();
  void line_cursor_up();

  // Link cursor.
  void deselect_link();
  bool link_move(bool forward);
  bool end_link(bool forward);  // first_link / last_link
  void link_cursor_down();
  void link_cursor_up();

  Document& document_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Service& service_;
  Search& search_;
  Navigator& navigator_;
  LinkFollower& links_;
  LinkMarks marks_{document_, screen_, service_};
  TextPos select_pos_ = 0;
  std::int16_t select_offset_ = -1;
  std::int16_t mark_first_ = -1;
  std::int16_t mark_last_ = -1;
  bool show_control_ = false;
};

}  // namespace lumo
