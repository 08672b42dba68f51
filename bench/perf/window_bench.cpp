// The walk of the tmux benchmark in process on the scripted PC, where no
// terminal is painted: End, Home, a second End and PgUp from the end on a
// packed 20 MB text document. Set against the walk in tmux, it tells how
// much of each key's time is the reader's own and how much the painting.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "bench/perf/reader_session.h"
#include "bench/perf/text_library_dir.h"

namespace {

constexpr std::size_t kMegabytes = 20;

const perf::TextLibraryDir& library_dir() {
  static const perf::TextLibraryDir d(kMegabytes, nullptr);
  return d;
}

// A reader started on the library, on the entry document.
class Session : public perf::ReaderSession {
 public:
  Session() : ReaderSession(library_dir().path(), lumo::Options{}) {}
};

// Each End in a fresh reader; the one before it is ended outside the timed part.
void BM_FirstEnd(benchmark::State& state) {
  std::optional<Session> session;
  for (auto _ : state) {
    state.PauseTiming();
    session.reset();
    session.emplace();
    state.ResumeTiming();
    session->reader().viewer.end_command();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (kMegabytes << 20));
}

void BM_SecondEnd(benchmark::State& state) {
  Session s;
  s.reader().viewer.end_command();
  for (auto _ : state) {
    s.reader().viewer.home_command();
    s.reader().viewer.end_command();
  }
}

void BM_Home(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    state.PauseTiming();
    s.reader().viewer.end_command();
    state.ResumeTiming();
    s.reader().viewer.home_command();
  }
}

void BM_PageUpFromTheEnd(benchmark::State& state) {
  Session s;
  s.reader().viewer.end_command();
  for (auto _ : state) {
    state.PauseTiming();
    s.reader().viewer.end_command();
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) s.reader().viewer.page_up();
  }
}

BENCHMARK(BM_FirstEnd)->Name("window/first_end_20MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondEnd)->Name("window/home_then_second_end_20MB")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Home)->Name("window/home_20MB")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageUpFromTheEnd)->Name("window/pgup_1000_from_the_end_20MB")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
