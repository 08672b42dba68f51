// Decoding packed chunks: the reader's decoder against zstd, zlib and memcpy
// on the same text cut into independent 8 KiB chunks, and the builder's
// encoder against a plain greedy one and the hash-chain encoder it replaced.
// Every decode benchmark walks the whole corpus chunk by chunk and counts
// bytes of output.
//
// The corpus (100 MiB by default, LUMO_PERF_CORPUS_MB to change) is made
// once at start from the installed manual pages; see corpus.h.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "bench/perf/corpus.h"
#include "bench/perf/greedy_encoder.h"
#include "hdx/lz.h"
#include "reader/library/lz_decoder.h"
#include "reference_lz_encoder.h"

namespace {

constexpr std::size_t kChunk = 8192;
using Bytes = std::vector<std::uint8_t>;

// Runs fn(k) for every chunk k on all cores; the packing is setup, not measured.
void for_each_chunk(std::size_t chunks, const std::function<void(std::size_t)>& fn) {
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (std::size_t k = t; k < chunks; k += threads) fn(k);
    });
  for (auto& th : pool) th.join();
}

struct Corpus {
  Bytes text;
  std::vector<Bytes> hdx, zstd, zlib;
  // The packed chunks once more, one after the other in one buffer, as a
  // volume file holds them (and as lz4 -b holds its blocks).
  Bytes hdx_in_order;
  std::vector<std::span<const std::uint8_t>> hdx_in_order_chunks;

  Corpus() : text(perf::make_corpus(perf::corpus_megabytes(100) << 20)) {
    const std::size_t n = chunks();
    hdx.resize(n);
    zstd.resize(n);
    zlib.resize(n);
    for_each_chunk(n, [&](std::size_t k) {
      const auto in = chunk(k);
      hdx[k] = hdx::lz_compress(in);
      zstd[k].resize(ZSTD_compressBound(in.size()));
      const std::size_t zs = ZSTD_compress(zstd[k].data(), zstd[k].size(), in.data(), in.size(), ZSTD_CLEVEL_DEFAULT);
      if (ZSTD_isError(zs)) std::abort();
      zstd[k].resize(zs);
      uLongf zl = compressBound(static_cast<uLong>(in.size()));
      zlib[k].resize(zl);
      if (compress2(zlib[k].data(), &zl, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        std::abort();
      zlib[k].resize(zl);
    });
    for (const Bytes& packed : hdx) hdx_in_order.insert(hdx_in_order.end(), packed.begin(), packed.end());
    std::size_t at = 0;
    for (const Bytes& packed : hdx) {
      hdx_in_order_chunks.emplace_back(hdx_in_order.data() + at, packed.size());
      at += packed.size();
    }
  }

  std::size_t chunks() const { return (text.size() + kChunk - 1) / kChunk; }
  std::span<const std::uint8_t> chunk(std::size_t k) const {
    const std::size_t at = k * kChunk;
    return {text.data() + at, std::min(kChunk, text.size() - at)};
  }
  static double ratio(std::size_t plain, const std::vector<Bytes>& packed) {
    std::size_t total = 0;
    for (const auto& p : packed) total += p.size();
    return static_cast<double>(plain) / static_cast<double>(total);
  }
};

const Corpus& corpus() {
  static const Corpus c;
  return c;
}

void finish(benchmark::State& state, const Corpus& c, std::size_t produced, double ratio) {
  if (produced != c.text.size() * static_cast<std::size_t>(state.iterations())) {
    state.SkipWithError("decoded length differs from the text");
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(produced));
  if (ratio > 0) state.counters["ratio"] = ratio;
  state.SetLabel(perf::corpus_source());
}

// The decoder the reader runs, into a chunk-sized buffer like the reader's:
// by the path it picks, or by the one given.
template <typename Chunks>
void decode_lumo(benchmark::State& state, const Chunks& chunks, std::optional<lumo::LzPath> path) {
  const Corpus& c = corpus();
  std::array<std::uint8_t, kChunk> out{};
  std::size_t produced = 0;
  for (auto _ : state) {
    for (const auto& packed : chunks) {
      const auto n = path ? lumo::lz_decode(packed, out, *path) : lumo::lz_decode(packed, out);
      produced += n.value_or(0);
      benchmark::DoNotOptimize(out.data());
    }
  }
  finish(state, c, produced, Corpus::ratio(c.text.size(), c.hdx));
}

void BM_DecodeLumo(benchmark::State& state) { decode_lumo(state, corpus().hdx, std::nullopt); }

// The same chunks read from one buffer in order: each chunk's input follows
// the last one's, which the processor fetches ahead, where the chunks of
// the benchmark above lie apart on the heap.
void BM_DecodeLumoInOrder(benchmark::State& state) {
  decode_lumo(state, corpus().hdx_in_order_chunks, std::nullopt);
}

// What a processor without the vector instructions gets.
void BM_DecodeLumoPortable(benchmark::State& state) { decode_lumo(state, corpus().hdx, lumo::LzPath::portable); }

// The format decoded the plain way, a byte and a bounds test at a time, for
// orientation.
std::size_t byte_loop_decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  std::size_t ip = 0;
  std::size_t op = 0;
  while (ip < in.size()) {
    unsigned flags = in[ip++];
    for (int item = 0; item < 8 && ip < in.size(); ++item, flags >>= 1) {
      if (flags & 1) {
        if (op >= out.size()) return 0;
        out[op++] = in[ip++];
      } else {
        if (ip + 2 > in.size()) return 0;
        const std::size_t dist = ((in[ip + 1] & 0xF0u) << 4) | in[ip];
        const std::size_t len = (in[ip + 1] & 0x0Fu) + 3;
        ip += 2;
        if (dist == 0 || dist > op) return 0;
        for (std::size_t i = 0; i < len; ++i) {
          if (op >= out.size()) return 0;
          out[op] = out[op - dist];
          ++op;
        }
      }
    }
  }
  return op;
}

void BM_DecodeByteLoop(benchmark::State& state) {
  const Corpus& c = corpus();
  std::array<std::uint8_t, kChunk> out{};
  std::size_t produced = 0;
  for (auto _ : state) {
    for (const Bytes& packed : c.hdx) {
      produced += byte_loop_decode(packed, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  finish(state, c, produced, 0);
}

void BM_DecodeZstd(benchmark::State& state) {
  const Corpus& c = corpus();
  std::array<std::uint8_t, kChunk> out{};
  std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
  std::size_t produced = 0;
  for (auto _ : state) {
    for (const Bytes& packed : c.zstd) {
      const std::size_t n = ZSTD_decompressDCtx(dctx.get(), out.data(), out.size(), packed.data(), packed.size());
      produced += ZSTD_isError(n) ? 0 : n;
      benchmark::DoNotOptimize(out.data());
    }
  }
  finish(state, c, produced, Corpus::ratio(c.text.size(), c.zstd));
}

// One inflate stream reset per chunk, as a program would keep it.
void BM_DecodeZlib(benchmark::State& state) {
  const Corpus& c = corpus();
  std::array<std::uint8_t, kChunk> out{};
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    state.SkipWithError("inflateInit failed");
    return;
  }
  std::size_t produced = 0;
  for (auto _ : state) {
    for (const Bytes& packed : c.zlib) {
      inflateReset(&zs);
      zs.next_in = const_cast<Bytef*>(packed.data());
      zs.avail_in = static_cast<uInt>(packed.size());
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      if (inflate(&zs, Z_FINISH) == Z_STREAM_END) produced += out.size() - zs.avail_out;
      benchmark::DoNotOptimize(out.data());
    }
  }
  inflateEnd(&zs);
  finish(state, c, produced, Corpus::ratio(c.text.size(), c.zlib));
}

void BM_Memcpy(benchmark::State& state) {
  const Corpus& c = corpus();
  std::array<std::uint8_t, kChunk> out{};
  std::size_t produced = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < c.chunks(); ++k) {
      const auto in = c.chunk(k);
      std::memcpy(out.data(), in.data(), in.size());
      produced += in.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  finish(state, c, produced, 1.0);
}

// The two encoders on the whole corpus, chunk by chunk on one core; the
// counters give the compression ratio and the packed size.
void encode_all(benchmark::State& state, const std::function<Bytes(std::span<const std::uint8_t>)>& encode) {
  const Corpus& c = corpus();
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (std::size_t k = 0; k < c.chunks(); ++k) packed += encode(c.chunk(k)).size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(c.text.size()) * state.iterations());
  state.counters["ratio"] = static_cast<double>(c.text.size()) / static_cast<double>(packed);
  state.counters["packed_bytes"] = static_cast<double>(packed);
}

void BM_EncodeHdx(benchmark::State& state) {
  encode_all(state, [](std::span<const std::uint8_t> in) { return hdx::lz_compress(in); });
}

void BM_EncodeReference(benchmark::State& state) {
  encode_all(state, [](std::span<const std::uint8_t> in) { return hdx::testing::reference_lz_compress(in); });
}

void BM_EncodeGreedy256(benchmark::State& state) {
  encode_all(state, [](std::span<const std::uint8_t> in) { return perf::greedy_compress(in, 256); });
}

BENCHMARK(BM_DecodeLumo)->Name("lz_decode/lumo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLumoInOrder)->Name("lz_decode/lumo_in_order")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLumoPortable)->Name("lz_decode/lumo_portable")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeByteLoop)->Name("lz_decode/byte_loop")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeZstd)->Name("lz_decode/zstd")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeZlib)->Name("lz_decode/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("lz_decode/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeHdx)->Name("lz_encode/hdx")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EncodeReference)->Name("lz_encode/chains64")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EncodeGreedy256)->Name("lz_encode/greedy256")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
