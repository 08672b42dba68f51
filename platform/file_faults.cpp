/*
 * Plans failures by a running count of each kind of operation, and by byte limits that shrink as
 * writes use them.
 */
#include "platform/file_faults.h"

#include <algorithm>
#include <cerrno>

namespace lumo {

void FileFaults::fail_nth(Op op, int n, int error) {
  // Kept as an absolute count: after 4 reads, n = 3 marks read 7.
  fail_at_[index(op)] = done_[index(op)] + n;
  fail_error_[index(op)] = error;
}

void FileFaults::clear() {
  fail_at_.fill(0);
  disk_room_.reset();
  spooler_room_.reset();
}

int FileFaults::count(Op op) {
  const std::size_t i = index(op);
  ++done_[i];
  if (fail_at_[i] != done_[i]) return 0;
  fail_at_[i] = 0;
  return fail_error_[i];
}

int FileFaults::take_room(std::optional<std::uint64_t>& room, std::size_t size, std::size_t& taken, int error) {
  if (!room) return 0;
  // With room for 100, a write of 60 passes; the next takes 40 and fails.
  taken = static_cast<std::size_t>(std::min<std::uint64_t>(*room, size));
  *room -= taken;
  return taken < size ? error : 0;
}

int FileFaults::before_write(std::size_t size, std::size_t& taken) {
  taken = size;
  if (const int error = count(Op::write)) {
    taken = 0;
    return error;
  }
  return take_room(disk_room_, size, taken, ENOSPC);
}

int FileFaults::before_device_write(std::size_t size, std::size_t& taken) {
  if (const int error = before_write(size, taken)) return error;
  // The disk room is already charged here, even when the spooler refuses.
  return take_room(spooler_room_, size, taken, EPIPE);
}

}  // namespace lumo
