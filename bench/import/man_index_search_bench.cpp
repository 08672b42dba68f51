// F7 in the whole index of an imported manual page library, in process on
// the scripted PC: a word many entries hold ("grep") and one that none holds
// (the whole index read without a hit). The library is the one
// $LUMO_MAN_LIBRARY names (a folder holding man.cfg, as
// `hdxbuild import man -o FOLDER` writes it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/perf/reader_session.h"

namespace {

namespace fs = std::filesystem;

// The imported library's reader, standing in its whole index.
class Session {
 public:
  explicit Session(const fs::path& dir) : reader_(dir, lumo::Options{.base_name = "man"}) {
    ok_ = reader_.reader().navigator.open_named("**Index of all manual pages") > 0;
  }

  bool ok() const { return ok_; }
  lumo::Reader& reader() { return reader_.reader(); }
  void find(std::string_view pattern) { reader_.find(pattern); }

 private:
  perf::ReaderSession reader_;
  bool ok_ = false;
};

Session* session() {
  static Session* s = [] {
    const char* dir = std::getenv("LUMO_MAN_LIBRARY");
    if (!dir || !fs::exists(fs::path(dir) / "man.cfg")) return static_cast<Session*>(nullptr);
    static Session made{dir};
    return &made;
  }();
  return s;
}

void search(benchmark::State& state, const char* pattern, bool expect_hit) {
  Session* s = session();
  if (!s || !s->ok()) {
    state.SkipWithError("set LUMO_MAN_LIBRARY to a folder written by hdxbuild import man");
    return;
  }
  for (auto _ : state) {
    s->find(pattern);
    state.PauseTiming();
    const bool shown = s->reader().document.current().ref.kind() == lumo::kDocidMemory;
    if (shown != expect_hit) {
      state.SkipWithError(expect_hit ? "the Search Buffer was not shown" : "a hit where none was expected");
      break;
    }
    if (shown) s->reader().navigator.previous_document();  // back to the index
    state.ResumeTiming();
  }
}

void BM_Grep(benchmark::State& state) { search(state, "grep", true); }
void BM_NoHit(benchmark::State& state) { search(state, "qqxqqzqq", false); }

BENCHMARK(BM_Grep)->Name("man_index/grep")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoHit)->Name("man_index/no_hit")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
