// Whole-file reads and writes that never leave a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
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

}  // namespace hdx
