// Whole-file reads and writes that never leave a half-written file behind
// and never harm what a name stands for: a symlink is written through to
// its target, a folder, device or FIFO is refused, and a file keeps its
// owner, group, mode and other hard links (see platform/file_replace.h).
// Every error names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace hdx {

// Reads a regular file whole. Throws BuildError naming the file when it is
// not a regular file (a FIFO is never opened, so it cannot block) or cannot
// be read.
std::vector<uint8_t> read_file(const std::filesystem::path& file);

// Writes the file whole or not at all.
void replace_file(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Writes all files into `dir` under temporary names first; only when every
// one is complete are they put in place. On failure the temporary files are
// removed and BuildError is thrown.
void write_files_atomically(const std::filesystem::path& dir,
                            const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files);

// The same for files made one at a time, so that no more than one is held:
// `make(k, stage)` makes the bytes of files[k] and gives them to `stage`
// once, whole or as pieces that follow one another (a file written beside
// its target is written from the pieces as they stand); they need not live
// on after it. When `make` throws, the files staged so far are removed and
// the exception passes on.
using Pieces = std::span<const std::span<const uint8_t>>;
class Stage {
 public:
  explicit Stage(std::function<void(Pieces)> take) : take_(std::move(take)) {}
  void operator()(std::span<const uint8_t> bytes) const {
    const std::span<const uint8_t> whole[] = {bytes};
    take_(whole);
  }
  void pieces(Pieces pieces) const { take_(pieces); }

 private:
  std::function<void(Pieces)> take_;
};
void write_files_atomically(const std::filesystem::path& dir, const std::vector<std::string>& files,
                            const std::function<void(std::size_t, const Stage&)>& make);

}  // namespace hdx
