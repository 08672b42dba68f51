// A print device of the headless backend: the real device behind it, each
// write asking the fault plan first (a failed write, a full disk, a spooler
// that stops reading). The wait set on it is the device's, and so is the
// failure it reports, unless the plan made the write fail.
#pragma once

#include <memory>

#include "platform/file_faults.h"
#include "platform/printer/print_device.h"

namespace lumo {

class FaultyPrintDevice : public PrintDevice {
 public:
  FaultyPrintDevice(std::unique_ptr<PrintDevice> device, FileFaults& faults)
      : device_(std::move(device)), faults_(faults) {}

  // The bytes the plan lets through go to the device; false, with errno set,
  // when the plan stops any of them.
  bool write(std::span<const std::uint8_t> bytes) override;
  bool close() override;
  PrintTargetKind kind() const override { return device_->kind(); }

 private:
  std::unique_ptr<PrintDevice> device_;
  FileFaults& faults_;
};

}  // namespace lumo
