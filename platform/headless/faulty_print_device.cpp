/*
 * Puts the fault plan between the caller and a real print device, passing on all, some or none of
 * a write's bytes.
 */
#include "platform/headless/faulty_print_device.h"

#include <cerrno>

namespace lumo {

bool FaultyPrintDevice::write(std::span<const std::uint8_t> bytes) {
  device_->set_wait(wait_);
  std::size_t taken = 0;
  const int error = faults_.before_device_write(bytes.size(), taken);
  bool written = true;
  if (error == 0 || taken > 0) written = device_->write(error == 0 ? bytes : bytes.first(taken));
  failure_ = device_->failure();
  if (error == 0) return written;
  if (failure_ == DeviceFailure::none) failure_ = DeviceFailure::error;
  // Set last, because the device's own calls may have changed errno.
  errno = error;
  return false;
}

bool FaultyPrintDevice::close() {
  device_->set_wait(wait_);
  const bool closed = device_->close();
  failure_ = device_->failure();
  return closed;
}

}  // namespace lumo
