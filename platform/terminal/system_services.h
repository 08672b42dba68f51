// What the terminal backend asks of the system besides the terminal: the
// clocks.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumo {

// Local time of day in hundredths of a second since midnight (0..8639999).
std::uint32_t local_hundredths_since_midnight();

// Monotonic milliseconds, the clock of the key decoder.
std::int64_t monotonic_millis();

}  // namespace lumo
