// F7's search core alone: the two line tests over the lines of a 64 MB text
// document, for a word none of them holds, to show what the comparison itself
// costs. F7 through the reader at the sizes (a 64 MB document, an
// index of 1,000,000 lines) is bench/perf's search_bench, run with
// LUMO_PERF_SEARCH_MB=64 LUMO_PERF_INDEX_ENTRIES=1000000.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bench/perf/document_text.h"
#include "reader/search/pattern_match.h"

namespace {

constexpr std::size_t kDocumentBytes = 64u << 20;
constexpr const char* kRareWord = "quetzalcoatl";

const std::string& document_text() {
  static const std::string text = perf::document_text(kDocumentBytes);
  return text;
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

BENCHMARK(BM_LineTest<lumo::match_column>)->Name("core/match_column")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTest<lumo::line_has_pattern>)->Name("core/line_has_pattern")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
