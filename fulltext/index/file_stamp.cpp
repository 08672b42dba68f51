/*
 * Stamps a file through calls that report errors by code, so a size or time that cannot be read
 * gives the same stamp as a missing file.
 */
#include "fulltext/index/file_stamp.h"

#include <chrono>

namespace fulltext {

FileStamp stamp_file(const std::filesystem::path& path, std::string name) {
  FileStamp s;
  s.name = std::move(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return s;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return s;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return s;
  s.present = true;
  s.size = size;
  // The epoch of file_clock depends on the platform, hence the conversion.
  const auto sys = std::chrono::file_clock::to_sys(time);
  s.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
  return s;
}

}  // namespace fulltext
