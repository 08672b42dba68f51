// The files an importer reads from a folder: regular files below it, hidden
// files and folders (a name beginning with ".") passed over, symbolic links
// to folders not followed, sorted by their relative paths ("a/b.md").
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hdx {

std::vector<std::string> files_under(const std::filesystem::path& root);

// The bytes of a file, or nothing when it cannot be read or is larger than `max`.
std::optional<std::string> read_bytes(const std::filesystem::path& file, std::size_t max);

// The contents of a file, unpacked when it is compressed with gzip; at most
// `max` bytes. Throws BuildError.
std::string read_maybe_compressed(const std::filesystem::path& file, std::size_t max);

// True when the first bytes look like text (no NUL byte).
bool looks_like_text(const std::string& bytes);

}  // namespace hdx
