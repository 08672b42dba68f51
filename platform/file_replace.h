// Writing a small file so that it is never left short: the bytes go to a
// new file in the same folder, which then takes the old file's place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumo {

enum class ReplaceResult {
  written,
  cannot_create,  // the new file could not be made or put in place; nothing changed
  short_write,    // the bytes did not all reach the disk; nothing changed
};

ReplaceResult replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace lumo
