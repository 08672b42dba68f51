// Print targets on Linux: where the bytes of a print job go.
//
//   PRN, LPT1..LPT3   the system print spooler: `lp` started as a child (no
//                     shell), fed through a pipe; a text job, or raw with
//                     SpoolMode::raw
//   AUX, COM1         /dev/ttyS0     (serial, output processing off)
//   COM2              /dev/ttyS1
//   anything else     a file of that name in the current folder, replaced
//                     whole once the job is written (a device or pipe of
//                     that name is written as it is)
//
// Device names match in any letter case, with or without a colon or an
// extension ("prn", "LPT2:", "prn.txt"), as DOS finds its devices.
// Every write goes to a device at once, byte for byte, without buffering; a
// file gets the whole job when it ends.
//
// Nothing here waits for ever: devices are opened without waiting (a FIFO
// that nobody reads does not open), and a write to a device that takes no
// bytes, or the end of a job that a spooler does not accept, waits only
// while the device's DeviceWait allows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumo {

enum class PrintTargetKind { spooler, serial, file };

struct PrintTarget {
  PrintTargetKind kind = PrintTargetKind::file;
  std::string path;  // the serial device or the file; empty for the spooler
};

// Where output opened under `name` goes.
PrintTarget print_target_of(std::string_view name);

// How long a print device is waited for, and what else ends the wait.
struct DeviceWait {
  // Asked about every tenth of a second while a write or the end of a job
  // waits; true (a key was pressed) ends the wait.
  std::function<bool()> stop;
  // A device that takes no byte for this long is not ready.
  std::chrono::milliseconds limit = std::chrono::seconds(30);
};

// Why the last write or close of a device failed.
enum class DeviceFailure {
  none,
  error,        // the device refused the bytes, or took some and then stopped taking them
  stopped,      // the wait was ended by DeviceWait::stop
  never_ready,  // the device took no byte of the job before DeviceWait::limit
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  PrintDevice() = default;
  PrintDevice(const PrintDevice&) = delete;
  PrintDevice& operator=(const PrintDevice&) = delete;

  // Writes all the bytes; false when not all of them could be written.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Ends the output; false when it did not reach its target whole (a file
  // that could not be closed, a spooler that refused the job).
  virtual bool close() = 0;
  virtual PrintTargetKind kind() const = 0;

  void set_wait(DeviceWait wait) { wait_ = std::move(wait); }
  DeviceFailure failure() const { return failure_; }

 protected:
  DeviceWait wait_;
  DeviceFailure failure_ = DeviceFailure::none;
};

// How the spooler is given a job: as text that it formats for whatever
// printer the queue has, or raw, its bytes passed to the printer untouched.
// Devices and files take every byte as it is in both modes.
enum class SpoolMode { text, raw };

// Opens the target for writing; nothing when it cannot be opened (a
// spooler that cannot be started, a device or file that does not open).
std::unique_ptr<PrintDevice> open_print_device(std::string_view name, SpoolMode mode = SpoolMode::text);

// True when the spooler's `lp` command is found on PATH.
bool print_spooler_reachable();

}  // namespace lumo
