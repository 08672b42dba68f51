/*
 * Reads the printer status once and accepts only three exact bytes.
 */
#include "reader/print/printer_status.h"

namespace lumo {

bool printer_ready(Pc& pc) {
  const std::uint8_t status = pc.printer_status();
  return status == 0x90 || status == 0x80 || status == 0x10;
}

}  // namespace lumo
