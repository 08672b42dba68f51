/*
 * Reads the wall clock for the time of day and the steady clock for intervals.
 */
#include "platform/terminal/system_services.h"

#include <chrono>
#include <ctime>

namespace lumo {

std::uint32_t local_hundredths_since_midnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // A leap second reads as 60; capping it at 59 keeps 23:59:60 below 8640000.
  const auto seconds =
      static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  return seconds * 100 + static_cast<std::uint32_t>(now.tv_nsec / 10'000'000);
}

std::int64_t monotonic_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumo
