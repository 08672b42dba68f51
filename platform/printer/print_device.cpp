/*
 * Opens a print target by classifying the name first, then leaving the work to the opener for that
 * kind; the spool mode reaches only the spooler.
 */
#include "platform/printer/print_device.h"

#include "platform/printer/fd_device.h"
#include "platform/printer/spooler_device.h"

namespace lumo {

std::unique_ptr<PrintDevice> open_print_device(std::string_view name, SpoolMode mode) {
  const PrintTarget target = print_target_of(name);
  switch (target.kind) {
    case PrintTargetKind::spooler:
      return open_spooler(mode);
    case PrintTargetKind::serial:
      return open_serial_target(target.path);
    case PrintTargetKind::file:
      return open_file_target(target.path);
  }
  return nullptr;
}

}  // namespace lumo
