// F7 in process on the scripted PC, sized as in the table: a 64 MB
// text document searched for a word on its last line (bytes per second), and
// an index of 1,000,000 lines searched for a word only its last entry holds
// (entries per second). Also the two line tests alone, over the lines of the
// document, to show what the search core itself costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/perf/document_text.h"
#include "hdx/library.h"
#include "platform/headless/headless_pc.h"
#include "platform/key_codes.h"
#include "reader/reader.h"
#include "reader/search/pattern_match.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDocumentBytes = 64u << 20;
constexpr int kEntries = 1000000;
constexpr int kPerSection = 10;
constexpr const char* kRareWord = "quetzalcoatl";

const std::string& document_text() {
  static const std::string text = perf::document_text(kDocumentBytes);
  return text;
}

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
  vol.add_document({.name = "Big", .kind = hdx::Kind::Text, .raw_text = document_text()});
  return lib;
}

// The library in a temporary folder, and a reader started on it there.
class Session {
 public:
  Session() {
    std::string pattern = (fs::temp_directory_path() / "lumo-perf2-search-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    hdx::write_library(search_library(), dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    run([&] { reader_.startup.run(lumo::Options{}); });
  }
  ~Session() {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  lumo::Reader& reader() { return reader_; }

  // F7 with a pattern and Enter, as typed.
  void find(std::string_view pattern) {
    std::vector<lumo::KeyCode> keys;
    for (char c : pattern) keys.push_back(static_cast<lumo::KeyCode>(static_cast<unsigned char>(c)));
    keys.push_back(lumo::key::Enter);
    pc_.push_keys(keys);
    run([&] { reader_.search_commands.search_command(); });
  }

 private:
  template <class F>
  void run(F body) {
    try {
      body();
    } catch (const lumo::KeysExhausted&) {
    } catch (const lumo::ProcessExit&) {
      std::abort();
    }
  }

  fs::path dir_;
  fs::path previous_;
  lumo::HeadlessPc pc_;
  lumo::Reader reader_{pc_};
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

void BM_DocumentSearch(benchmark::State& state) {
  Session& s = session();
  if (s.reader().navigator.open_named("**Big") <= 0) {
    state.SkipWithError("cannot open the document");
    return;
  }
  for (auto _ : state) {
    s.find("lumoperf-end-of-text");
    state.PauseTiming();
    if (s.reader().search.search_pos() == 0) {
      state.SkipWithError("the last line was not found");
      break;
    }
    s.reader().viewer.home_command();  // the next search starts from the top again
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDocumentBytes));
  s.reader().navigator.previous_document();
}

// The document's lines, each as the search sees it: up to its line feed.
std::vector<std::span<const std::uint8_t>> lines_of(const std::string& text) {
  std::vector<std::span<const std::uint8_t>> lines;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const auto* stop = lf == nullptr ? end : lf + 1;
    lines.emplace_back(p, static_cast<std::size_t>(stop - p));
    p = stop;
  }
  return lines;
}

template <int (*Test)(std::string_view, std::span<const std::uint8_t>)>
void BM_LineTest(benchmark::State& state) {
  static const auto lines = lines_of(document_text());
  const std::string folded = lumo::fold_pattern(kRareWord);
  for (auto _ : state) {
    int hits = 0;
    for (const auto& line : lines) hits += Test(folded, line) >= 0 ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document_text().size()));
}

BENCHMARK(BM_DocumentSearch)->Name("f7/document_64MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSearch)->Name("f7/index_1M_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTest<lumo::match_column>)->Name("core/match_column")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTest<lumo::line_has_pattern>)->Name("core/line_has_pattern")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
