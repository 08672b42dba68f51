// The names a person reads for key codes ("F1", "Shift-F7", "Alt-X",
// "Ctrl-B", "PgDn", "?"), for the Keys document.
#pragma once

#include <string>

#include "platform/pc.h"

namespace lumo {

// The key's name; a code without one is shown as its number ("key 0x1A6").
std::string key_name(KeyCode key);

}  // namespace lumo
