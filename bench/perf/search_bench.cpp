// F7 in the reader, in process on the scripted PC: an index search over an
// index of 100,000 entries for a word only its last entry holds (entries per
// second), and the search within a 20 MB text document for a word on its
// last line (both sizes set by the environment, below), and "/" in that
// document for the same word. Both libraries are written by the builder's writer library into
// a temporary folder, which the reader runs in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/perf/document_text.h"
#include "bench/perf/reader_session.h"
#include "hdx/library.h"

namespace {

namespace fs = std::filesystem;

// The sizes, from the environment: LUMO_PERF_INDEX_ENTRIES (default 100000)
// and LUMO_PERF_SEARCH_MB (the document, default 20).
long from_environment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  const long n = v != nullptr ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 ? n : fallback;
}
const int kEntries = static_cast<int>(from_environment("LUMO_PERF_INDEX_ENTRIES", 100000));
const std::size_t kDocumentBytes = static_cast<std::size_t>(from_environment("LUMO_PERF_SEARCH_MB", 20)) << 20;
constexpr int kPerSection = 10;  // a heading and nine entries below it
constexpr const char* kRareWord = "quetzalcoatl";

hdx::Library search_library() {
  hdx::Library lib;
  lib.entry = "Index";
  auto& dom = lib.add_domain("bench", "Index");
  auto& vol = dom.add_volume(1, "search.ddb_packed");
  std::string index = "[Index of the benchmark library]\n";
  for (int i = 0; i < kEntries; ++i) {
    if (i % kPerSection == 0) {
      index += "- Section " + std::to_string(i / kPerSection) + " of the reference\n";
    } else {
      index += "  - Entry " + std::to_string(i) + " on volumes, chunks and links";
      if (i == kEntries - 1) index += std::string(" and the ") + kRareWord;
      index += " -> Target\n";
    }
  }
  vol.add_document({.name = "Index", .kind = hdx::Kind::Index, .text = index});
  vol.add_document({.name = "Target", .text = "[Target]\n\nWhere every entry leads.\n"});
  vol.add_document({.name = "Big", .kind = hdx::Kind::Text, .raw_text = perf::document_text(kDocumentBytes)});
  return lib;
}

// The library in a temporary folder, and a reader started on it there.
std::filesystem::path write_to_temporary_folder(const hdx::Library& lib) {
  std::string pattern = (fs::temp_directory_path() / "lumo-search-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  hdx::write_library(lib, pattern);
  return pattern;
}

class Session {
 public:
  Session() : dir_(write_to_temporary_folder(search_library())), reader_(dir_, lumo::Options{}) {}
  ~Session() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  lumo::Reader& reader() { return reader_.reader(); }
  void find(std::string_view pattern) { reader_.find(pattern); }
  void find_incremental(std::string_view pattern) { reader_.find_incremental(pattern); }

 private:
  fs::path dir_;
  perf::ReaderSession reader_;
};

Session& session() {
  static Session s;
  return s;
}

void BM_IndexSearch(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    s.find(kRareWord);
    state.PauseTiming();
    if (s.reader().document.current().ref.kind() != lumo::kDocidMemory) {
      state.SkipWithError("the Search Buffer was not shown");
      break;
    }
    s.reader().navigator.previous_document();  // back to the index
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// A search of the large document for the word of its last line, from its
// top each time: `search` runs it, `found` tells whether it went there.
template <class SearchFn, class FoundFn>
void time_document_search(benchmark::State& state, SearchFn search, FoundFn found) {
  Session& s = session();
  // LUMO_PERF_SEARCH_THREADS: the threads that read ahead (default: the cores, at most 8).
  lumo::ScanAhead::Tuning tuning;
  tuning.threads = static_cast<unsigned>(from_environment("LUMO_PERF_SEARCH_THREADS", 0));
  s.reader().search.set_scan_tuning(tuning);
  s.reader().incremental_search.set_scan_tuning(tuning);
  if (s.reader().navigator.open_named("**Big") <= 0) {
    state.SkipWithError("cannot open the document");
    return;
  }
  for (auto _ : state) {
    search(s);
    state.PauseTiming();
    if (!found(s.reader())) {
      state.SkipWithError("the last line was not found");
      break;
    }
    s.reader().viewer.home_command();  // the next search starts from the top again
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDocumentBytes));
  s.reader().navigator.previous_document();
}

constexpr const char* kLastLineWord = "lumoperf-end-of-text";

void BM_DocumentSearch(benchmark::State& state) {
  time_document_search(
      state, [](Session& s) { s.find(kLastLineWord); },
      [](lumo::Reader& r) { return r.search.search_pos() != 0; });
}

// "/" in the same document, the word typed at once and Enter: until its
// line is shown with its match counted.
void BM_IncrementalSearch(benchmark::State& state) {
  time_document_search(
      state, [](Session& s) { s.find_incremental(kLastLineWord); },
      [](lumo::Reader& r) { return r.screen.win_first_shown() >= static_cast<lumo::TextPos>(kDocumentBytes / 2); });
}

BENCHMARK(BM_IndexSearch)->Name("search/index")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentSearch)->Name("search/document")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IncrementalSearch)->Name("search/incremental")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
