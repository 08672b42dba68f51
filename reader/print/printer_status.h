// The BIOS printer status of the first port, as the print job tests it.
#pragma once

#include "platform/pc.h"

namespace lumo {

// True when the status is 0x90, 0x80 or 0x10.
bool printer_ready(Pc& pc);

}  // namespace lumo
