#include "platform/headless/faulty_print_device.h"

#include <cerrno>

namespace lumo {

bool FaultyPrintDevice::write(std::span<const std::uint8_t> bytes) {
  std::size_t taken = 0;
  const int error = faults_.before_device_write(bytes.size(), taken);
  if (error == 0) return device_->write(bytes);
  if (taken > 0) device_->write(bytes.first(taken));
  errno = error;
  return false;
}

}  // namespace lumo
