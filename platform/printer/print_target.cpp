#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "platform/printer/print_device.h"

namespace lumo {

namespace {

struct DeviceName {
  std::string_view name;
  PrintTargetKind kind;
  std::string_view path;
};

constexpr std::array<DeviceName, 7> kDevices{{
    {"prn", PrintTargetKind::spooler, ""},
    {"lpt1", PrintTargetKind::spooler, ""},
    {"lpt2", PrintTargetKind::spooler, ""},
    {"lpt3", PrintTargetKind::spooler, ""},
    {"aux", PrintTargetKind::serial, "/dev/ttyS0"},
    {"com1", PrintTargetKind::serial, "/dev/ttyS0"},
    {"com2", PrintTargetKind::serial, "/dev/ttyS1"},
}};

// What may follow a device name and still name the device: nothing, a
// colon, or an extension (DOS ignores the extension of a device).
bool is_device_suffix(std::string_view rest) {
  if (rest.empty() || rest == ":") return true;
  if (rest.front() != '.') return false;
  return rest.find('/') == std::string_view::npos;
}

}  // namespace

PrintTarget print_target_of(std::string_view name) {
  const std::size_t base_end = std::min(name.find('.'), name.find(':'));
  const std::string_view base = name.substr(0, base_end);
  const std::string_view rest = base_end == std::string_view::npos ? std::string_view() : name.substr(base_end);
  if (is_device_suffix(rest)) {
    for (const auto& device : kDevices)
      if (ascii_iequal(base, device.name)) return {device.kind, std::string(device.path)};
  }
  return {PrintTargetKind::file, std::string(name)};
}

}  // namespace lumo
