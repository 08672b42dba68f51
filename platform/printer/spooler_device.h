// The system print spooler as a print target: `lp` as a child process
// reading the job from a pipe, with `-o raw` for a raw job and
// `-o document-format=text/plain` for a text job (so that the spooler
// formats it rather than guessing its type). No destination is named: lp
// takes $LPDEST, then $PRINTER, then the spooler's default queue.
#pragma once

#include <memory>

#include "platform/printer/print_device.h"

namespace lumo {

// Starts the spooler; nothing when `lp` cannot be started.
std::unique_ptr<PrintDevice> open_spooler(SpoolMode mode);

}  // namespace lumo
