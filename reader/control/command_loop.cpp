#include "reader/control/command_loop.h"

#include "reader/reader.h"

namespace lumo {

void CommandLoop::build_key_dispatch() {}

void CommandLoop::main_control() {
  for (;;) {
    r_.pc.set_cursor(24, 0);
    r_.video.get_key();
  }
}

}  // namespace lumo
