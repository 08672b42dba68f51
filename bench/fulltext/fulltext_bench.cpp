// fulltext_bench: the library search against its goals.
//
//   fulltext_bench make DIR MEGABYTES [VOLUMES]
//       writes DIR/lumo.cfg: the text corpus (the installed manual pages,
//       bench/perf/corpus.h) cut into documents of a page or a few at their
//       ".TH" lines, in VOLUMES packed volumes (default 9)
//   fulltext_bench read CONFIG
//       reads every part alone on one thread, matching nothing: each part's
//       documents, bytes and time (the scan can be no faster than its
//       slowest part's reading)
//   fulltext_bench show CONFIG QUERY
//       the best twelve hits of a scan: title, title hit, score, first-hit line
//   fulltext_bench run CONFIG [--index FILE] QUERY...
//       for each query: the scan's median time, the index's (open, check the
//       library's files, query; when there is an index), whether their first
//       ten hits are the same, and the peak memory of the scans (VmHWM)
//
// LUMO_PERF_RUNS (default 5) sets the repetitions, LUMO_FULLTEXT_THREADS the
// scan's threads (default one per core). Output: one markdown
// table row per query.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fulltext/run_measures.h"
#include "bench/perf/corpus.h"
#include "fulltext/index/library_index.h"
#include "fulltext/library_scan.h"
#include "hdx/library.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A line the reader would take as a format or end line gets a blank in front.
std::string reader_line(std::string line) {
  if (!line.empty() && (line[0] == '.' || line[0] == '/')) line.insert(line.begin(), ' ');
  if (line.size() > 200) line.resize(200);
  return line;
}

int make(const fs::path& dir, std::size_t megabytes, int volumes) {
  const auto corpus = perf::make_corpus(megabytes << 20);
  hdx::Library lib;
  auto& dom = lib.add_domain("bench", "");
  std::vector<hdx::Volume*> vols;
  for (int v = 1; v <= volumes; ++v)
    vols.push_back(&dom.add_volume(static_cast<std::uint16_t>(v), "ft" + std::to_string(v) + ".ddb_packed"));
  // Documents go to the volumes in turn by size, so that each holds about as much text.
  const std::size_t per_volume = corpus.size() / vols.size() + 1;
  std::size_t docs = 0, at = 0, volume = 0, volume_bytes = 0;
  std::string text, title;
  const auto flush = [&] {
    if (text.empty()) return;
    if (volume_bytes > per_volume && volume + 1 < vols.size()) {
      ++volume;
      volume_bytes = 0;
    }
    volume_bytes += text.size();
    const std::string name = (title.empty() ? "page" : title) + "#" + std::to_string(docs++);
    vols[volume]->add_document({.name = name, .raw_text = text});
    if (lib.entry.empty()) lib.entry = name;
    text.clear();
  };
  while (at < corpus.size()) {
    const auto from = corpus.begin() + static_cast<std::ptrdiff_t>(at);
    const auto nl = std::find(from, corpus.end(), '\n');
    std::string line(from, nl);
    at = static_cast<std::size_t>(nl - corpus.begin()) + 1;
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.rfind(".TH ", 0) == 0 && text.size() > 4096) {
      flush();
      title = line.substr(4, std::min<std::size_t>(line.find(' ', 4) - 4, 30));
    }
    text += reader_line(line) + "\n";
  }
  flush();
  hdx::write_library(lib, dir, {.base_name = "lumo", .trailer = false});
  std::printf("fulltext_bench: %zu documents, %zu MB of text (%s) in %d volumes: %s\n", docs, corpus.size() >> 20,
              perf::corpus_source().c_str(), volumes, (dir / "lumo.cfg").c_str());
  return 0;
}


template <class F>
double median_ms(F&& f) {
  std::vector<double> t;
  for (int i = 0; i < perf::runs(); ++i) {
    const auto start = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

bool same_first_ten(const fulltext::SearchResults& a, const fulltext::SearchResults& b) {
  const std::size_t n = std::min<std::size_t>(10, std::max(a.hits.size(), b.hits.size()));
  if (a.hits.size() < n || b.hits.size() < n || a.matched != b.matched) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a.hits[i].key != b.hits[i].key || a.hits[i].line != b.hits[i].line) return false;
  return true;
}

int run(const fs::path& config, fs::path index_file, const std::vector<std::string>& queries) {
  const hdx::LibraryFolder files(config);
  const fulltext::StoredLibrary folder(files);
  if (index_file.empty()) index_file = fulltext::index_path_for(config);
  const bool indexed = fs::exists(index_file);
  std::printf("| query | matched | of | scan ms | index ms | same first ten | scan peak MiB |\n");
  std::printf("|---|---:|---:|---:|---:|---|---:|\n");
  for (const std::string& typed : queries) {
    const auto q = fulltext::Query::parse(typed);
    fulltext::SearchResults scanned;
    const char* threads = std::getenv("LUMO_FULLTEXT_THREADS");
    const fulltext::SearchOptions options{.threads = threads ? static_cast<unsigned>(std::atoi(threads)) : 0u};
    const double scan = median_ms([&] { scanned = fulltext::scan_library(folder, q, options); });
    const long peak = perf::peak_kib();
    std::string index_ms = "-", same = "-";
    if (indexed) {
      fulltext::SearchResults found;
      const double t = median_ms([&] {
        auto index = fulltext::LibraryIndex::open(index_file);
        if (!index.changed_files([&](const std::string& n) { return files.stamp_now(n); }).empty())
          std::fprintf(stderr, "fulltext_bench: the index is out of date\n");
        found = index.search(q, folder);
      });
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f", t);
      index_ms = buf;
      same = same_first_ten(found, scanned) ? "yes" : "NO";
    }
    std::printf("| %s | %zu | %zu | %.0f | %s | %s | %.1f |\n", typed.c_str(), scanned.matched, scanned.documents, scan,
                index_ms.c_str(), same.c_str(), peak / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}

int read_parts(const fs::path& config) {
  const hdx::LibraryFolder files(config);
  const fulltext::StoredLibrary folder(files);
  struct Count : fulltext::DocumentSink {
    std::size_t documents = 0, bytes = 0;
    void begin(const fulltext::DocumentInfo&) override { ++documents; }
    bool text(std::span<const std::uint8_t> piece) override {
      bytes += piece.size();
      return true;
    }
    void end() override {}
  };
  std::printf("| part | documents | MB | read ms |\n|---:|---:|---:|---:|\n");
  for (std::size_t part = 0; part < folder.part_count(); ++part) {
    Count count;
    const auto start = Clock::now();
    folder.read_part(part, count);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("| %zu | %zu | %.1f | %.0f |\n", part, count.documents, count.bytes / 1e6, ms);
  }
  return 0;
}

int show(const fs::path& config, const std::string& typed) {
  const hdx::LibraryFolder files(config);
  const fulltext::StoredLibrary folder(files);
  const auto r = fulltext::scan_library(folder, fulltext::Query::parse(typed), {.max_hits = 12});
  std::printf("%zu of %zu documents\n", r.matched, r.documents);
  for (const auto& h : r.hits)
    std::printf("%-30s %s %8.3f %5d | %.60s\n", h.title.c_str(), h.title_hit ? "T" : " ", h.score,
                h.line ? static_cast<int>(*h.line) : -1, h.line_text.c_str());
  return 0;
}

int usage() {
  std::fputs("usage: fulltext_bench make DIR MEGABYTES [VOLUMES] | read CONFIG | show CONFIG QUERY\n"
             "       | run CONFIG [--index FILE] QUERY...\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "make")
      return make(args[1], std::stoul(args[2]), args.size() > 3 ? std::stoi(args[3]) : 9);
    if (args.size() == 2 && args[0] == "read") return read_parts(args[1]);
    if (args.size() == 3 && args[0] == "show") return show(args[1], args[2]);
    if (args.size() >= 3 && args[0] == "run") {
      fs::path index;
      std::vector<std::string> queries;
      for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--index" && i + 1 < args.size())
          index = args[++i];
        else
          queries.push_back(args[i]);
      }
      return run(args[1], index, queries);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fulltext_bench: %s\n", e.what());
    return 1;
  }
  return usage();
}
