// Screen set-up and the BIOS video, keyboard and printer services.
#include "reader/screen/video.h"

#include "reader/reader.h"

namespace lumo {

namespace {
constexpr std::uint8_t kColourTextMode = 3;
constexpr std::uint8_t kGreyOnBlack = 0x07;
constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastCol = kScreenCols - 1;
}  // namespace

void Video::screen_init() {
  char_class_ = initial_char_classes();
  saved_video_mode_ = get_video_mode();
  set_video_mode(kColourTextMode);
  // An adapter that refuses mode 3 (monochrome) is used in the mode it keeps.
  if (get_video_mode() == kColourTextMode) {
    set_display_page(0);
    set_border(static_cast<std::uint8_t>(r_.colours.colors().border));
  }
}

void Video::screen_restore() { set_video_mode(saved_video_mode_); }

std::uint8_t Video::get_video_mode() const { return r_.pc.video_mode(); }

void Video::set_video_mode(std::uint8_t mode) { r_.pc.set_video_mode(mode); }

void Video::set_display_page(int page) { r_.pc.set_display_page(page); }

void Video::set_border(std::uint8_t colour) {
  if (get_video_mode() == kColourTextMode) r_.pc.set_border(colour);
}

CursorPos Video::get_cursor() const { return {r_.pc.cursor_row(), r_.pc.cursor_col()}; }

void Video::set_cursor(int row, int col) { r_.pc.set_cursor(row, col); }

void Video::clear_screen() { r_.pc.bios_scroll(true, 0, kGreyOnBlack, 0, 0, kLastRow, kLastCol); }

void Video::clear_rows(int first, int last) {
  r_.pc.bios_scroll(false, 0, static_cast<std::uint8_t>(r_.colours.colors().main), first, 0, last, kLastCol);
}

void Video::clear_to_eol() {
  const CursorPos at = get_cursor();
  r_.pc.bios_scroll(true, 0, attribute_for(at.row, ATTR_NORMAL), at.row, at.col, at.row, kLastCol);
}

KeyCode Video::read_bios_key() { return r_.pc.read_key(); }

bool Video::printer_ready() {
  const std::uint8_t status = r_.pc.printer_status();
  return status == 0x90 || status == 0x80 || status == 0x10;
}

}  // namespace lumo
