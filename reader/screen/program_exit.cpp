#include "reader/screen/program_exit.h"

#include <cstdlib>

namespace lumo {

void ProgramExit::shutdown(int status) {
  screen_.show_message("Exit program.");
  video_.clear_screen();
  video_.screen_restore();
  video_.set_border(0);
  pc_.exit_process(status);
  std::abort();  // exit_process never returns; this tells the compiler so
}

void ProgramExit::after_fatal_report() {
  keyboard_.get_key();
  shutdown(1);
}

}  // namespace lumo
