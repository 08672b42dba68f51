#include "reader/screen/video.h"

#include "reader/reader.h"

namespace lumo {

void Video::screen_init() {
  saved_video_mode_ = r_.pc.video_mode();
  r_.pc.set_video_mode(3);
  r_.pc.set_display_page(0);
  set_border(static_cast<std::uint8_t>(r_.colours.colors().border));
}

void Video::screen_restore() { r_.pc.set_video_mode(saved_video_mode_); }

void Video::set_border(std::uint8_t colour) {
  if (r_.pc.video_mode() == 3) r_.pc.set_border(colour);
}

void Video::clear_screen() { r_.pc.bios_scroll(true, 0, 0x07, 0, 0, 24, 79); }

KeyCode Video::get_key() { return r_.pc.read_key(); }

}  // namespace lumo
