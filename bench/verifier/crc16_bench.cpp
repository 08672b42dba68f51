// CRC-16 throughput of each path on the same buffer: one read block (256 KiB,
// cache-resident, as checkhdx sees it after read()) and 64 MiB (from memory).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "verifier/crc16_fast.h"
#include "verifier/crc16_table.h"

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

}  // namespace

BENCHMARK_MAIN();
