// Finding a program the way the shell does, in the folders of a search path.
#pragma once

#include <string_view>

namespace lumo {

// Whether an executable `name` is found in the directories of `path` (a
// colon-separated list, as $PATH; an empty entry is the current directory).
bool executable_on_path(std::string_view name, std::string_view path);

}  // namespace lumo
