// The first End in a large packed document, in process: a fresh reader on
// the document's first screen, then End, timed on the wall clock. The text
// is scanned for its end on several threads ("scanned") or walked chunk by
// chunk as before ("walked"), both in the same run so that their ratio holds
// whatever the machine's load.
//
//   end_bench                       makes a library of LUMO_END_MB (default 100) MB
//   LUMO_END_DIR=DIR end_bench      the library in DIR (perf_make_library big DIR MB)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "bench/perf/document_text.h"
#include "hdx/library.h"
#include "platform/headless/headless_pc.h"
#include "platform/headless/scripted_run.h"
#include "reader/reader.h"

namespace {

namespace fs = std::filesystem;

std::size_t megabytes() {
  const char* mb = std::getenv("LUMO_END_MB");
  return mb != nullptr ? std::stoul(mb) : 100;
}

// The library's folder: the one given, or one written once and removed at exit.
class LibraryDir {
 public:
  LibraryDir() {
    if (const char* given = std::getenv("LUMO_END_DIR")) {
      dir_ = given;
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "lumo-end-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    owned_ = true;
    hdx::Library lib;
    lib.entry = "Text";
    auto& vol = lib.add_domain("bench", "Text").add_volume(1, "text.ddb_packed");
    vol.add_document({.name = "Text", .kind = hdx::Kind::Text, .raw_text = perf::document_text(megabytes() << 20)});
    hdx::write_library(lib, dir_, {.keep_bytes = false});
  }
  ~LibraryDir() {
    std::error_code ec;
    if (owned_) fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
  bool owned_ = false;
};

const LibraryDir& library_dir() {
  static const LibraryDir d;
  return d;
}

class Session {
 public:
  Session() {
    const fs::path previous = fs::current_path();
    fs::current_path(library_dir().path());
    if (lumo::run_scripted([&] { reader_.startup.run(lumo::Options{}); }).exited()) std::abort();
    fs::current_path(previous);
  }
  lumo::Reader& reader() { return reader_; }

 private:
  lumo::HeadlessPc pc_;
  lumo::Reader reader_{pc_};
};

void first_end(benchmark::State& state, std::int64_t threshold) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    s.reader().document.set_end_scan_threshold(threshold);
    state.ResumeTiming();
    s.reader().viewer.end_command();
  }
}

void BM_FirstEndScanned(benchmark::State& state) { first_end(state, lumo::Document::kDefaultEndScanThreshold); }
void BM_FirstEndWalked(benchmark::State& state) { first_end(state, std::numeric_limits<std::int64_t>::max()); }

void BM_SecondEnd(benchmark::State& state) {
  Session s;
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
