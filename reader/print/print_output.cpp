/*
 * Passes the bytes of a print job to its device and keeps a lasting record of failure: once a
 * write or the close fails, failed_ stays true even if later calls succeed.
 */
#include "reader/print/print_output.h"

#include <cstdint>
#include <span>

namespace lumo {

PrintOutput::PrintOutput(std::unique_ptr<PrintDevice> device, std::function<bool()> key_pressed)
    : device_(std::move(device)) {
  device_->set_wait({.stop = std::move(key_pressed)});
}

bool PrintOutput::send(std::string_view bytes) {
  if (bytes.empty()) return true;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const bool ok = device_->write(std::span<const std::uint8_t>(data, bytes.size()));
  failed_ = failed_ || !ok;
  return ok;
}

bool PrintOutput::close() {
  const bool ok = device_->close();
  failed_ = failed_ || !ok;
  return ok;
}

}  // namespace lumo
