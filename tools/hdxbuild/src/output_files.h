// Whole-file reads and writes that never leave a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <span>
#include <utility>
#include <vector>

namespace hdx {

// Throws BuildError naming the file when it cannot be read.
std::vector<uint8_t> read_file(const std::filesystem::path& file);

// Writes to a temporary name beside the file, then renames it over the file.
void replace_file(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Writes all files into `dir` under temporary names first; only when every
// one is complete are they renamed to their names. On failure the temporary
// files are removed and BuildError is thrown.
void write_files_atomically(const std::filesystem::path& dir,
                            const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files);

// The same for files made as they are written, so that none is held whole:
// `write(k, out)` writes the bytes of files[k] to `out`. When `write` throws,
// the temporary files are removed and the exception passes on.
void write_files_atomically(const std::filesystem::path& dir, const std::vector<std::string>& files,
                            const std::function<void(std::size_t, std::ostream&)>& write);

}  // namespace hdx
