// Alt-F7 in the reader, in process on the scripted PC: for each query,
// Alt-F7, the words and Enter typed through the command loop, timed until
// the results list is shown (or "Not found." is said), without the index and
// with it; whether both give the same first ten hits; and the peak memory
// of the process while it searches without the index.
//
//   library_search_bench FOLDER QUERY...
//
// FOLDER holds the library's configuration (LUMO_LIBRARY_BASE names it,
// default "man", as `hdxbuild import man -o FOLDER` writes it) and may hold
// its index BASE.fts (`hdxbuild index FOLDER/man.cfg`); without one the
// index columns say "-". The searches without the index run in a folder of
// links to FOLDER's files less the index, made and removed here.
// LUMO_PERF_RUNS (default 5) sets the repetitions.
//
// Output: a markdown table, a row per query, then one line for scripts:
//   worst scan_ms N index_ms N peak_mib N same yes|NO
// (the slowest median of each column, the highest peak, and whether every
// query's first ten hits were the same).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/fulltext/run_measures.h"
#include "bench/perf/reader_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string base_name() {
  const char* b = std::getenv("LUMO_LIBRARY_BASE");
  return b && *b ? b : "man";
}

// A temporary folder of links to every file of `library` but its index.
class LinkedFolder {
 public:
  LinkedFolder(const fs::path& library, const fs::path& index) {
    std::string pattern = (fs::temp_directory_path() / "lumo-library-search-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    for (const auto& entry : fs::directory_iterator(library))
      if (entry.path().filename() != index.filename()) fs::create_symlink(fs::absolute(entry.path()), path_ / entry.path().filename());
  }
  ~LinkedFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  LinkedFolder(const LinkedFolder&) = delete;
  LinkedFolder& operator=(const LinkedFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Measured {
  double median_ms = 0;
  long peak_kib = 0;
  fulltext::SearchResults results;  // of the last run; matched 0 when nothing was found
};

// Alt-F7, the words, Enter: the keys a user types.
std::vector<lumo::KeyCode> keys_for(const std::string& words) {
  std::vector<lumo::KeyCode> keys{lumo::key::AltF7};
  for (const char c : words) keys.push_back(static_cast<lumo::KeyCode>(static_cast<unsigned char>(c)));
  keys.push_back(lumo::key::Enter);
  return keys;
}

// Times the query perf::runs() times in the session; nullopt (with a line on
// stderr) when the reader did not show the results or did not answer as
// `expected` says.
std::optional<Measured> measure(perf::ReaderSession& s, const std::string& words, fulltext::IndexUse expected) {
  Measured m;
  std::vector<double> times;
  perf::reset_peak_kib();
  for (int i = 0; i < perf::runs(); ++i) {
    const auto start = Clock::now();
    s.press(keys_for(words));
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    auto& command = s.reader().library_search;
    const std::string message = s.pc().row_text(lumo::kMessageRow);
    if (command.showing()) {
      m.results = command.results();
      s.reader().navigator.previous_document();  // back where the search began
    } else if (message.find("Not found.") != std::string::npos) {
      m.results = {};
    } else {
      std::fprintf(stderr, "library_search_bench: %s: no results shown: \"%s\"\n", words.c_str(), message.c_str());
      return std::nullopt;
    }
    if (command.index_use() != expected) {
      std::fprintf(stderr, "library_search_bench: %s: the index was %s: \"%s\"\n", words.c_str(),
                   expected == fulltext::IndexUse::Used ? "not used" : "used", message.c_str());
      return std::nullopt;
    }
  }
  m.peak_kib = perf::peak_kib();
  std::sort(times.begin(), times.end());
  m.median_ms = times[times.size() / 2];
  return m;
}

bool same_first_ten(const fulltext::SearchResults& a, const fulltext::SearchResults& b) {
  if (a.matched != b.matched) return false;
  const std::size_t n = std::min<std::size_t>(10, a.hits.size());
  if (b.hits.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a.hits[i].key != b.hits[i].key || a.hits[i].line != b.hits[i].line) return false;
  return true;
}

// Runs every query in a reader started in `folder`.
std::map<std::string, Measured> measure_all(const fs::path& folder, const std::vector<std::string>& queries,
                                            fulltext::IndexUse expected, long& started_kib) {
  perf::reset_peak_kib();
  perf::ReaderSession session(folder, lumo::Options{.base_name = base_name()});
  started_kib = perf::peak_kib();
  std::map<std::string, Measured> out;
  for (const std::string& q : queries) {
    auto m = measure(session, q, expected);
    if (!m) std::exit(1);
    out[q] = std::move(*m);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: library_search_bench FOLDER QUERY...\n", stderr);
    return 2;
  }
  const fs::path library = fs::absolute(argv[1]);
  const std::vector<std::string> queries(argv + 2, argv + argc);
  const fs::path index = library / (base_name() + ".fts");
  if (!fs::exists(library / (base_name() + ".cfg"))) {
    std::fprintf(stderr, "library_search_bench: no %s.cfg in %s\n", base_name().c_str(), library.c_str());
    return 2;
  }
  const bool indexed = fs::exists(index);

  long started_kib = 0, started_indexed_kib = 0;  // the second is the indexed reader's
  std::map<std::string, Measured> scanned, from_index;
  try {
    const LinkedFolder plain(library, index);
    scanned = measure_all(plain.path(), queries, fulltext::IndexUse::None, started_kib);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "library_search_bench: %s\n", e.what());
    return 1;
  }
  if (indexed) from_index = measure_all(library, queries, fulltext::IndexUse::Used, started_indexed_kib);

  std::printf("reader started: %.1f MiB resident; %d runs each\n\n", started_kib / 1024.0, perf::runs());
  std::printf("| query | matched | scan ms | index ms | same first ten | scan peak MiB |\n");
  std::printf("|---|---:|---:|---:|---|---:|\n");
  double worst_scan = 0, worst_index = 0;
  long worst_peak = 0;
  bool all_same = true;
  for (const std::string& q : queries) {
    const Measured& s = scanned[q];
    worst_scan = std::max(worst_scan, s.median_ms);
    worst_peak = std::max(worst_peak, s.peak_kib);
    std::string index_ms = "-", same = "-";
    if (indexed) {
      const Measured& i = from_index[q];
      worst_index = std::max(worst_index, i.median_ms);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f", i.median_ms);
      index_ms = buf;
      const bool ok = same_first_ten(s.results, i.results);
      all_same = all_same && ok;
      same = ok ? "yes" : "NO";
    }
    std::printf("| %s | %zu | %.0f | %s | %s | %.1f |\n", q.c_str(), s.results.matched, s.median_ms, index_ms.c_str(),
                same.c_str(), s.peak_kib / 1024.0);
  }
  std::printf("\nworst scan_ms %.1f index_ms %s peak_mib %.1f same %s\n", worst_scan,
              indexed ? std::to_string(worst_index).c_str() : "-", worst_peak / 1024.0,
              indexed ? (all_same ? "yes" : "NO") : "-");
  return 0;
}
