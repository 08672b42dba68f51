// The fixed key table: which command each key runs when no document link,
// configured binding or typed label takes it first.
#pragma once

#include <span>

#include "reader/control/command_loop.h"

namespace lumo {

struct KeyTableEntry {
  std::uint16_t key;  // a code with the top bit set ends the table
  Command command;
};

inline constexpr std::uint16_t kKeyTableEnd = 0xFFFF;

// The table in its order, its end entry included.
std::span<const KeyTableEntry> key_table();

// The refusal of every key that nothing takes.
void invalid_key_command(Reader& r);

}  // namespace lumo
