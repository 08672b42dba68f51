// The output of one print job: the opened target and whether every byte
// sent so far has reached it. A failed write is remembered, so the job can
// tell at its end that the output is not whole, whichever write it was.
// A write that waits for a device that takes no bytes ends at a key (which
// is taken) or when the device is found not ready; the output then sends
// nothing more.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/printer/print_device.h"

namespace lumo {

class PrintOutput {
 public:
  // key_pressed: true when a key is waiting, which it then takes.
  PrintOutput(std::unique_ptr<PrintDevice> device, std::function<bool()> key_pressed);

  // Sends the bytes (nothing for an empty text); false when they did not all go out.
  bool send(std::string_view bytes);
  // Ends the output; false when the target did not take it whole (a file
  // that fails to close, a spooler that refuses the job).
  bool close();

  // True once a write or the close has failed.
  bool failed() const { return failed_; }
  // Why: a key that ended a wait, a device that never took a byte, an error.
  DeviceFailure failure() const { return device_->failure(); }
  PrintTargetKind kind() const { return device_->kind(); }

 private:
  std::unique_ptr<PrintDevice> device_;
  bool failed_ = false;
};

}  // namespace lumo
