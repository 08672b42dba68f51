// CRC-16 throughput of each path on the same buffer: one read block (256 KiB,
// cache-resident, as checkhdx sees it after read()) and 64 MiB (from memory);
// then of file_crc on a 256 MiB file in the page cache, cut into 1, 2 or 4
// parts, with the fastest path.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "verifier/crc16_fast.h"
#include "verifier/crc16_table.h"
#include "verifier/file_crc.h"

namespace {

const std::vector<std::uint8_t>& shared_buffer() {
  static const std::vector<std::uint8_t> buffer = [] {
    std::vector<std::uint8_t> bytes(64 << 20);
    std::mt19937_64 random(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return buffer;
}

void crc16_path(benchmark::State& state, checkhdx::CrcPath path) {
  if (!checkhdx::path_supported(path)) {
    state.SkipWithError("not supported by this processor");
    return;
  }
  checkhdx::build_crc16_table();
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::span<const std::uint8_t> bytes(shared_buffer().data(), size);
  for (auto _ : state) benchmark::DoNotOptimize(checkhdx::crc16_compute(path, 0, bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(size), benchmark::Counter::kIsIterationInvariantRate,
                                              benchmark::Counter::kIs1000);
}

BENCHMARK_CAPTURE(crc16_path, table, checkhdx::CrcPath::table)->Arg(256 << 10)->Arg(64 << 20);
BENCHMARK_CAPTURE(crc16_path, slice16, checkhdx::CrcPath::slice16)->Arg(256 << 10)->Arg(64 << 20);
BENCHMARK_CAPTURE(crc16_path, clmul128, checkhdx::CrcPath::clmul128)->Arg(256 << 10)->Arg(64 << 20);
BENCHMARK_CAPTURE(crc16_path, clmul256, checkhdx::CrcPath::clmul256)->Arg(256 << 10)->Arg(64 << 20);

// A file of 256 MiB of the shared buffer's bytes, made once in the temporary
// folder, removed at exit; read once so that it is in the page cache.
class CachedFile {
 public:
  CachedFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crc16-bench-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return;
    path_ = pattern;
    const auto& bytes = shared_buffer();
    bool written = true;
    for (int i = 0; i < 4 && written; ++i)
      written = ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (!written) return;
    length_ = 4 * bytes.size();
    (void)checkhdx::file_crc_in_parts(fd_, length_, checkhdx::CrcPath::slice16, 1);
  }
  ~CachedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;
  int fd() const { return fd_; }
  std::uint64_t length() const { return length_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::uint64_t length_ = 0;  // 0 when the file could not be written
};

void file_crc_parts(benchmark::State& state) {
  static CachedFile file;
  if (file.length() == 0) {
    state.SkipWithError("cannot write the file");
    return;
  }
  const auto parts = static_cast<unsigned>(state.range(0));
  const checkhdx::CrcPath path = checkhdx::best_path();
  for (auto _ : state) benchmark::DoNotOptimize(checkhdx::file_crc_in_parts(file.fd(), file.length(), path, parts));
  state.SetLabel(std::string(checkhdx::path_name(path)));
  state.counters["GB/s"] = benchmark::Counter(
      static_cast<double>(file.length()), benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

BENCHMARK(file_crc_parts)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
