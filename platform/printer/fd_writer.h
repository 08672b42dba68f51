// Writing to a print device's file descriptor, opened without waiting,
// without losing bytes to short writes or signals, without the process
// being killed by SIGPIPE when the reader of a pipe has gone, and without
// waiting longer than the device's DeviceWait allows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/printer/print_device.h"

namespace lumo {

enum class WriteEnd {
  written,
  failed,   // an error of the system's (a closed pipe, a full disk)
  stopped,  // DeviceWait::stop ended the wait
  stalled,  // the device took no byte for DeviceWait::limit
};

// Writes all the bytes to fd (which does not block); `took_bytes` is set as
// soon as the device takes one.
WriteEnd write_all(int fd, std::span<const std::uint8_t> bytes, const DeviceWait& wait, bool& took_bytes);

// What the device tells of a write that ended so.
DeviceFailure failure_of(WriteEnd end, bool took_bytes);

// The writes of one job to a device: once a write was stopped or found the
// device not taking bytes, the job sends nothing more, so that its closing
// steps do not wait again.
class JobWrites {
 public:
  // False when not all the bytes went; `failure` says why.
  bool write(int fd, std::span<const std::uint8_t> bytes, const DeviceWait& wait, DeviceFailure& failure);
  bool given_up() const { return given_up_; }
  bool took_bytes() const { return took_bytes_; }

 private:
  bool took_bytes_ = false;
  bool given_up_ = false;
};

// Asks done() until it is true, as long as the wait allows: written when
// done, stopped or stalled when the wait ended first.
WriteEnd wait_until(const std::function<bool()>& done, const DeviceWait& wait);

}  // namespace lumo
