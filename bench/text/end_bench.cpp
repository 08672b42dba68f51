// The first End in a large packed document, in process: a fresh reader on
// the document's first screen, then End, timed on the wall clock. The text
// is scanned for its end on several threads ("scanned") or walked chunk by
// chunk as before ("walked"), both in the same run so that their ratio holds
// whatever the machine's load.
//
//   end_bench                       makes a library of LUMO_END_MB (default 100) MB
//   LUMO_END_DIR=DIR end_bench      the library in DIR (perf_make_library big DIR MB)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "bench/perf/reader_session.h"
#include "bench/perf/text_library_dir.h"

namespace {

std::size_t megabytes() {
  const char* mb = std::getenv("LUMO_END_MB");
  return mb != nullptr ? std::stoul(mb) : 100;
}

const perf::TextLibraryDir& library_dir() {
  static const perf::TextLibraryDir d(megabytes(), std::getenv("LUMO_END_DIR"));
  return d;
}

// Each End in a fresh reader; the reader before it is ended outside the
// timed part, so that freeing its buffers is not counted.
void first_end(benchmark::State& state, std::int64_t threshold) {
  std::optional<perf::ReaderSession> session;
  for (auto _ : state) {
    state.PauseTiming();
    session.reset();
    session.emplace(library_dir().path(), lumo::Options{});
    session->reader().document.set_end_scan_threshold(threshold);
    state.ResumeTiming();
    session->reader().viewer.end_command();
  }
}

void BM_FirstEndScanned(benchmark::State& state) { first_end(state, lumo::Document::kDefaultEndScanThreshold); }
void BM_FirstEndWalked(benchmark::State& state) { first_end(state, std::numeric_limits<std::int64_t>::max()); }

void BM_SecondEnd(benchmark::State& state) {
  perf::ReaderSession s(library_dir().path(), lumo::Options{});
  s.reader().viewer.end_command();
  for (auto _ : state) {
    s.reader().viewer.home_command();
    s.reader().viewer.end_command();
  }
}

BENCHMARK(BM_FirstEndScanned)->Name("end/first_end_scanned")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstEndWalked)->Name("end/first_end_walked")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondEnd)->Name("end/home_then_second_end")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
