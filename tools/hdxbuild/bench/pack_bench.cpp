// Throughput of the chunk encoder and of packing a whole volume.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "hdx/format.h"
#include "hdx/lz.h"

namespace {

// The fixed seed gives the same text on each run, so timings can be compared, and the small
// vocabulary repeats often enough to give the LZ coder matches.
std::vector<uint8_t> text(std::size_t n) {
  static const char* words[] = {"the ",   "reader ",  "library ", "volume ", "index ",  "of ",     "document ",
                                "\r\n",   "links ",   "and ",     "[Contents] ", "  <A> ", "search ", "a ",
                                "Cats ",  "purring ", "Dogs ",    "barking ", "1992 ",  "chapter "};
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < n) s += words[rng() % std::size(words)];
  // The last word may overshoot, so the cut makes the length exactly n.
  s.resize(n);
  return {s.begin(), s.end()};
}

void BM_CompressChunk(benchmark::State& state) {
  const auto data = text(8192);
  for (auto _ : state) benchmark::DoNotOptimize(hdx::lz_compress(data));
  state.SetBytesProcessed(int64_t(state.iterations()) * 8192);
}
BENCHMARK(BM_CompressChunk);

void BM_PackVolume(benchmark::State& state) {
  // The argument is in MiB: 16 becomes 16 << 20 = 16777216 bytes.
  const auto data = text(std::size_t(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(hdx::pack_volume(data, "bench"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_PackVolume)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecompressChunk(benchmark::State& state) {
  // 8192 bytes is also lz_decompress's default limit; longer text would make it return nullopt,
  // and the loop would time a failure.
  const auto packed = hdx::lz_compress(text(8192));
  for (auto _ : state) benchmark::DoNotOptimize(hdx::lz_decompress(packed));
  state.SetBytesProcessed(int64_t(state.iterations()) * 8192);
}
BENCHMARK(BM_DecompressChunk);

}  // namespace

BENCHMARK_MAIN();
