// Writing to a file descriptor without losing bytes to short writes or
// signals, and without the process being killed by SIGPIPE when the reader
// of a pipe has gone.
#pragma once

#include <cstdint>
#include <span>

namespace lumo {

// Writes all the bytes; false on the first error (a closed pipe included).
bool write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace lumo
