// Faults a backend can inject into the file operations of the platform, so
// that every error path of files and devices can be reached in a test:
//
//   fail_nth(read, 3, EIO)      the third read from now fails with EIO
//   fail_nth(open, 1, EACCES)   the next open (of a file that exists) fails
//   fail_nth(write, 2, EIO)     the second write (a file written whole, or a
//                               write to a print device) fails
//   disk_full_after(100)        writes fail with ENOSPC once 100 more bytes
//                               have been written
//   spooler_stops_after(100)    a print device takes 100 more bytes, then
//                               its writes fail with EPIPE, as when the
//                               spooler stops reading its pipe
//
// Each operation asks before it runs; the answer is 0 to go ahead or the
// errno it fails with. The terminal backend has no plan: nothing fails that
// the system does not fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumo {

class FileFaults {
 public:
  enum class Op { open, read, write };

  // The nth operation of the kind from now on (1 is the next) fails with `error`.
  void fail_nth(Op op, int n, int error);
  void disk_full_after(std::uint64_t bytes) { disk_room_ = bytes; }
  void spooler_stops_after(std::uint64_t bytes) { spooler_room_ = bytes; }
  // No faults any more; the counts go on.
  void clear();

  // Asked by an open of a file that exists, and by a read.
  int before_open() { return count(Op::open); }
  int before_read() { return count(Op::read); }
  // Asked by a write of `size` bytes to a file; `taken` becomes the number of
  // them that reach it (all of them when the answer is 0).
  int before_write(std::size_t size, std::size_t& taken);
  // The same for a write to a print device, which the spooler may stop taking.
  int before_device_write(std::size_t size, std::size_t& taken);

  int operations(Op op) const { return done_[index(op)]; }

 private:
  static std::size_t index(Op op) { return static_cast<std::size_t>(op); }
  int count(Op op);
  static int take_room(std::optional<std::uint64_t>& room, std::size_t size, std::size_t& taken, int error);

  std::array<int, 3> done_{};        // operations of each kind so far
  std::array<int, 3> fail_at_{};     // the operation number that fails; 0 for none
  std::array<int, 3> fail_error_{};  // its errno
  std::optional<std::uint64_t> disk_room_;
  std::optional<std::uint64_t> spooler_room_;
};

}  // namespace lumo
