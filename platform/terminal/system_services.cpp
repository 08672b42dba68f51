#include "platform/terminal/system_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>

namespace lumo {

std::uint32_t local_hundredths_since_midnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const auto seconds =
      static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  return seconds * 100 + static_cast<std::uint32_t>(now.tv_nsec / 10'000'000);
}

bool executable_on_path(std::string_view name, std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    // An empty entry of PATH is the current folder.
    const std::string_view dir = end > start ? path.substr(start, end - start) : std::string_view(".");
    std::string file(dir);
    file.append("/").append(name);
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::int64_t monotonic_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumo
