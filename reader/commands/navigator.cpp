#include "reader/commands/navigator.h"

#include "reader/reader.h"

namespace lumo {

int Navigator::open_named(std::string_view name) { return name.empty() ? 0 : 0; }

}  // namespace lumo
