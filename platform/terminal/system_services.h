// What the terminal backend asks of the system besides the terminal: the
// clock and whether a print spooler is there.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumo {

// Local time of day in hundredths of a second since midnight (0..8639999).
std::uint32_t local_hundredths_since_midnight();

// Whether an executable `name` is found in the directories of `path` (a
// colon-separated list, as $PATH; an empty entry is the current directory).
bool executable_on_path(std::string_view name, std::string_view path);

// Monotonic milliseconds, the clock of the key decoder.
std::int64_t monotonic_millis();

}  // namespace lumo
