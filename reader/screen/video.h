// Video output, character translation and key input.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace lumo {

struct Reader;

class Video {
 public:
  explicit Video(Reader& r) : r_(r) {}

  void screen_init();
  void screen_restore();
  void set_border(std::uint8_t colour);
  void clear_screen();
  KeyCode get_key();

  bool retrace_wait() const { return retrace_wait_; }
  void flip_retrace_wait() { retrace_wait_ = !retrace_wait_; }

 private:
  Reader& r_;
  bool retrace_wait_ = false;
  std::uint8_t saved_video_mode_ = 3;
};

}  // namespace lumo
