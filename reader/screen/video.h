// Video output and character translation: the reader's only way to the screen.
//
// Everything is written straight into the 4000-byte video memory of the PC
// (row * 160 + column * 2: character, attribute); the backend paints it when
// the reader waits. Rows are 0..24 (24 is the message line), columns 0..79.
// Every write is clipped to its row: nothing past column 79 and nothing
// outside the 25 rows is ever written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc.h"
#include "reader/screen/char_class.h"
#include "reader/screen/color_set.h"
#include "reader/text/text_display.h"

namespace lumo {

// Attribute kinds given to the writers; attribute_for turns them into colours.
// Any kind whose low byte is not 7 counts as highlight.
inline constexpr int ATTR_NORMAL = 0x07;
inline constexpr int ATTR_HIGHLIGHT = 0x70;

// Paragraphs of text video memory: monochrome (mode 7) and colour.
inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColorSegment = 0xB800;

inline constexpr int kMessageRow = 24;  // the message line; rows above it are the document window

// A text given as characters, seen as the CP437 bytes it holds.
inline std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct CursorPos {
  int row;
  int col;
};

class Video : public TextDisplay {
 public:
  Video(Pc& pc, const ColorSet& colors) : pc_(pc), colors_(colors) {}

  // Screen set-up: the character classes, the saved mode, mode 3, page 0
  // and the border colour. screen_restore sets the saved mode again.
  void screen_init();
  void screen_restore();

  // BIOS video services (display page 0).
  std::uint8_t get_video_mode() const;
  void set_video_mode(std::uint8_t mode);
  void set_display_page(int page);
  void set_border(std::uint8_t color);  // only in mode 3
  CursorPos get_cursor() const;
  void set_cursor(int row, int col);
  void clear_screen();                   // all 25 rows grey on black
  void clear_rows(int first, int last);  // whole rows in the main colour
  void clear_to_eol();                   // from the cursor, in attribute_for(cursor row); the cursor stays

  // Text output.
  std::uint8_t attribute_for(int row, int kind) const;
  // Writes the characters as they are, from (row, col) on, each with
  // attribute_for(row, kind); the cursor does not move.
  void write_text(int row, int col, std::span<const std::uint8_t> text, int kind);
  // Writes the text at the cursor with its markup (see char_class.h); the
  // end of the span ends the text like NUL. Leaves the cursor after the last
  // cell written and returns the character that ended the text (0 at the
  // end of the span).
  std::uint8_t put_text(std::span<const std::uint8_t> text);
  std::uint8_t put_text(std::string_view text);
  std::uint8_t put_char(std::uint8_t c);
  // Direction 0: rows top+1..bottom move up and bottom is blanked; any other
  // direction: rows top..bottom-1 move down and top is blanked (main colour).
  void scroll_rows(int top, int bottom, int direction);
  // Sets the attribute of every cell of the rectangle, keeping the characters.
  void fill_attributes(int first_row, int first_col, int last_row, int last_col, std::uint8_t attr);
  // True when c comes in the text before its end character.
  bool text_has_char(std::uint8_t c, std::span<const std::uint8_t> text) const;
  bool text_has_char(std::uint8_t c, std::string_view text) const;
  // On: the vertical bar ends texts; off: it is ordinary text.
  void set_bar_terminator(bool on) override;
  CharClass char_class(std::uint8_t c) const { return char_class_[c]; }

  // 0 until the first text write, then the segment of the mode found then.
  std::uint16_t video_segment() const { return video_segment_; }

  // Retrace waiting is kept as a setting (option -s); on this platform
  // nothing waits, every write goes to video memory at once.
  bool retrace_wait() const { return retrace_wait_; }
  void flip_retrace_wait() { retrace_wait_ = !retrace_wait_; }

 private:
  void fix_video_segment();
  void vid_write_cells(int row, int col, std::span<const std::uint8_t> chars, std::uint8_t attr);
  void vid_fill_attr(int row, int col, int count, std::uint8_t attr);

  Pc& pc_;
  const ColorSet& colors_;
  CharClassTable char_class_ = initial_char_classes();
  bool retrace_wait_ = false;
  std::uint8_t saved_video_mode_ = 3;
  std::uint16_t video_segment_ = 0;
};

}  // namespace lumo
