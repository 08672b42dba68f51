// The system print spooler as a print target: `lp -o raw` as a child
// process reading the job from a pipe.
#pragma once

#include <memory>

#include "platform/printer/print_device.h"

namespace lumo {

// Starts the spooler; nothing when `lp` cannot be started.
std::unique_ptr<PrintDevice> open_spooler();

}  // namespace lumo
