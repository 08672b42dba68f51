// The one orderly way out of the reader, and where the fatal error screen
// ends once its report is shown.
#pragma once

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/service/fatal_exit.h"

namespace lumo {

class ProgramExit : public FatalExit {
 public:
  ProgramExit(Screen& screen, Video& video, Keyboard& keyboard, Pc& pc)
      : screen_(screen), video_(video), keyboard_(keyboard), pc_(pc) {}

  // "Exit program.", a cleared screen, the video mode found at start, a
  // black border, and the end of the process with the status.
  [[noreturn]] void shutdown(int status);

  // "Press any key to exit program.": a key, then shutdown(1).
  [[noreturn]] void after_fatal_report() override;

 private:
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Pc& pc_;
};

}  // namespace lumo
