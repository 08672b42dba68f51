// Scrolling a large document back from its end to its top, a chunk or a
// line at a time. The cost must grow with the document, not with its square:
// compare the times of 32 and 64 MB. The "Rescan" runs drop the chunk starts
// met before every step, so each step back reads from the top again: the
// quadratic cost the remembered starts avoid (shown on small documents only).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/headless/headless_pc.h"
#include "reader/reader.h"

namespace {

namespace fs = std::filesystem;

// A plain file of `megabytes` of lines of 20 to 119 bytes, made once per size.
class Documents {
 public:
  Documents() {
    std::string pattern = (fs::temp_directory_path() / "lumo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~Documents() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(std::int64_t megabytes) {
    const std::string name = (dir_ / ("doc" + std::to_string(megabytes) + ".txt")).string();
    if (made_.count(megabytes) == 0) {
      std::ofstream out(name, std::ios::binary);
      std::string line;
      const std::int64_t size = megabytes << 20;
      unsigned seed = 1;
      for (std::int64_t written = 0; written < size;) {
        seed = seed * 1103515245u + 12345u;
        line.assign(20 + (seed >> 16) % 100, static_cast<char>('a' + written % 26));
        line.back() = '\n';
        out << line;
        written += static_cast<std::int64_t>(line.size());
      }
      made_[megabytes] = true;
    }
    return name;
  }

 private:
  fs::path dir_;
  std::map<std::int64_t, bool> made_;
};

Documents& documents() {
  static Documents d;
  return d;
}

// A reader with the document set up and its end reached.
struct Session {
  lumo::HeadlessPc pc;
  lumo::Reader reader{pc};
  lumo::DocId id;

  explicit Session(const std::string& file) {
    reader.buffers.init();
    lumo::docid_make_file(id, file);
    if (reader.document.setupdoc(id, 0) != 1) std::abort();
    reader.document.prev_line(0);
  }
};

void BM_PrevBufToTop(benchmark::State& state) {
  const std::string file = documents().file(state.range(0));
  std::int64_t chunks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(file);
    state.ResumeTiming();
    while (s->reader.buffers.cur_buf()->start != 0) {
      s->reader.buffers.prev_buf();
      ++chunks;
    }
    benchmark::DoNotOptimize(s->reader.buffers.cur_ptr());
  }
  state.counters["chunks"] = benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

void BM_PrevLineToTop(benchmark::State& state) {
  const std::string file = documents().file(state.range(0));
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(file);
    lumo::TextPos p = s->reader.document.prev_line(0);
    state.ResumeTiming();
    while (p != 0) {
      p = s->reader.document.prev_line(p);
      ++lines;
    }
  }
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

// Without the remembered chunk starts: every step back rereads from the top.
void BM_PrevBufToTopRescan(benchmark::State& state) {
  const std::string file = documents().file(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(file);
    state.ResumeTiming();
    while (s->reader.buffers.cur_buf()->start != 0) {
      s->reader.buffers.forget_chunk_starts(s->id);
      s->reader.buffers.prev_buf();
    }
  }
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}

BENCHMARK(BM_PrevBufToTop)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrevLineToTop)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrevBufToTopRescan)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
