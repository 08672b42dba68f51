/*
 * Sends bytes to a descriptor that may refuse them for a while, bounding the wait by the caller's
 * stop question and time limit. JobWrites passes each write to write_all, turns the outcome into a
 * failure through failure_of and remembers whether to give up. wait_until applies the same two
 * bounds to any condition.
 */
#include "platform/printer/fd_writer.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/held_signal.h"

namespace lumo {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait asks whether to stop: a key ends it within this time.
constexpr std::chrono::milliseconds kSlice{100};

bool asked_to_stop(const DeviceWait& wait) { return wait.stop && wait.stop(); }

}  // namespace

WriteEnd write_all(int fd, std::span<const std::uint8_t> bytes, const DeviceWait& wait, bool& took_bytes) {
  const HeldSignal pipe_closed(SIGPIPE);
  auto last_taken = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      took_bytes = true;
      // The limit counts from the last bytes taken, so a slow device that keeps taking some may
      // need longer than wait.limit in all.
      last_taken = Clock::now();
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return WriteEnd::failed;
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(kSlice.count()));
    if (asked_to_stop(wait)) return WriteEnd::stopped;
    if (Clock::now() - last_taken >= wait.limit) return WriteEnd::stalled;
  }
  return WriteEnd::written;
}

DeviceFailure failure_of(WriteEnd end, bool took_bytes) {
  switch (end) {
    case WriteEnd::written:
      return DeviceFailure::none;
    case WriteEnd::stopped:
      return DeviceFailure::stopped;
    case WriteEnd::stalled:
      // A device that took bytes earlier in the job and then stalls is an error; one that took
      // none was never ready.
      return took_bytes ? DeviceFailure::error : DeviceFailure::never_ready;
    case WriteEnd::failed:
      break;
  }
  return DeviceFailure::error;
}

bool JobWrites::write(int fd, std::span<const std::uint8_t> bytes, const DeviceWait& wait, DeviceFailure& failure) {
  if (given_up_) return false;
  const WriteEnd end = write_all(fd, bytes, wait, took_bytes_);
  failure = failure_of(end, took_bytes_);
  // A plain failure does not set this, so a later write tries the device again.
  given_up_ = end == WriteEnd::stopped || end == WriteEnd::stalled;
  return end == WriteEnd::written;
}

WriteEnd wait_until(const std::function<bool()>& done, const DeviceWait& wait) {
  const auto start = Clock::now();
  // Short naps first: most waits end within milliseconds.
  std::chrono::milliseconds nap{1};
  for (;;) {
    if (done()) return WriteEnd::written;
    if (asked_to_stop(wait)) return WriteEnd::stopped;
    if (Clock::now() - start >= wait.limit) return WriteEnd::stalled;
    std::this_thread::sleep_for(nap);
    // The naps double from 1 to 64 ms, then stay at 100 ms, which bounds how late a stop is
    // noticed.
    nap = std::min(nap * 2, kSlice);
  }
}

}  // namespace lumo
