// Files and serial lines as print targets: a file descriptor written at once.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/print_device.h"

namespace lumo {

// A file in the current folder, created or truncated; nothing when it does not open.
std::unique_ptr<PrintDevice> open_file_target(const std::string& path);

// A serial line, with the terminal's output processing switched off while
// the job runs, so that line ends go out as they are; nothing when it does not open.
std::unique_ptr<PrintDevice> open_serial_target(const std::string& path);

}  // namespace lumo
