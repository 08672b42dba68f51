// The byte sent to the printer for each character when a job translates
// (F5): code page 437 turned into plain ASCII look-alikes.
#pragma once

#include <array>
#include <cstdint>

namespace lumo {

extern const std::array<std::uint8_t, 256> printer_table;

}  // namespace lumo
