// A library file as the index saw it when it was written: the name the
// library gives it (looked up beside the configuration), whether it was
// there, its size and its modification time. A file that was looked for and
// missing (a volume's user twin) is recorded too, so that one appearing
// later makes the index out of date.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace fulltext {

struct FileStamp {
  std::string name{};
  bool present = false;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // nanoseconds since 1970-01-01 UTC

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Stamps a file now; `name` is kept as given.
FileStamp stamp_file(const std::filesystem::path& path, std::string name);

// How a caller stamps a library file by its name now (the reader, through
// its own rules for finding a library's files).
using StampFunction = std::function<FileStamp(const std::string& name)>;

}  // namespace fulltext
