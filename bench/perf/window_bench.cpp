// The walk of the tmux benchmark in process on the scripted PC, where no
// terminal is painted: End, Home, a second End and PgUp from the end on a
// packed 20 MB text document. Set against the walk in tmux, it tells how
// much of each key's time is the reader's own and how much the painting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/perf/document_text.h"
#include "hdx/library.h"
#include "platform/headless/headless_pc.h"
#include "reader/reader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabytes = 20;

// A library of the one document in a temporary folder, written once.
class LibraryDir {
 public:
  LibraryDir() {
    std::string pattern = (fs::temp_directory_path() / "lumo-window-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    hdx::Library lib;
    lib.entry = "Text";
    auto& vol = lib.add_domain("bench", "Text").add_volume(1, "text.ddb_packed");
    vol.add_document({.name = "Text", .kind = hdx::Kind::Text, .raw_text = perf::document_text(kMegabytes << 20)});
    hdx::write_library(lib, dir_);
  }
  ~LibraryDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

const LibraryDir& library_dir() {
  static const LibraryDir d;
  return d;
}

// A reader started on the library, on the entry document.
class Session {
 public:
  Session() {
    const fs::path previous = fs::current_path();
    fs::current_path(library_dir().path());
    press([&] { reader_.startup.run(lumo::Options{}); });
    fs::current_path(previous);
  }
  lumo::Reader& reader() { return reader_; }

  template <class F>
  void press(F command) {
    try {
      command();
    } catch (const lumo::KeysExhausted&) {
    }
  }

 private:
  lumo::HeadlessPc pc_;
  lumo::Reader reader_{pc_};
};

void BM_FirstEnd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    state.ResumeTiming();
    s.reader().viewer.end_command();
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
