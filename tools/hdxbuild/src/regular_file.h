// Reading a whole file that must be a regular one (a source, a library's
// configuration). Its type is looked at before it is opened, and it is
// opened without waiting, so that a FIFO or a device of that name is refused
// and never blocks the program; every failure names the file.
#pragma once

#include <filesystem>
#include <string>

namespace hdx {

// The bytes of the file; BuildError "FILE: WHAT must be a regular file; this
// is a FIFO" and the like, or "FILE: cannot read: REASON".
std::string read_regular_file(const std::filesystem::path& file, const std::string& what = "a source");

}  // namespace hdx
