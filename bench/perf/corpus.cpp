/*
 * Gathers benchmark text in one growing buffer, from a file named in the environment or else from
 * installed manual pages and documentation, with generated words or repetition to make up the
 * size. The append helpers take the total size to stop at, so they can run one after another on
 * the same buffer. make_corpus also records the origin in a shared string, so corpus_source has
 * something to tell only after that call.
 */
#include "bench/perf/corpus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace perf {

namespace {

std::string source_note = "none";

// Appends up to `limit` bytes of a shell pipeline's output.
void append_command(std::vector<std::uint8_t>& out, const char* command, std::size_t limit) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
  if (!pipe) return;
  std::vector<std::uint8_t> block(1 << 16);
  while (out.size() < limit) {
    // The limit counts what the buffer already holds: with 60 bytes present and a limit of 100, at
    // most 40 more are read.
    const std::size_t want = std::min(block.size(), limit - out.size());
    const std::size_t got = std::fread(block.data(), 1, want, pipe.get());
    if (got == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
  }
}

void append_generated(std::vector<std::uint8_t>& out, std::size_t limit) {
  static const char* const words[] = {"the ",    "reader ", "shows ",   "a ",      "library ", "of ",
                                      "volumes ", "and ",    "each ",    "page ",   "with ",    "links ",
                                      "to ",     "other ",  "documents ", "index ", "search ", "entries ",
                                      "in ",     "order.\n", "chapter ", "file ",  "options ", "is "};
  // The fixed seed, with a plain remainder instead of a library distribution, gives the same words
  // on every run.
  std::mt19937 rng(11);
  while (out.size() < limit) {
    const char* w = words[rng() % std::size(words)];
    for (; *w != 0 && out.size() < limit; ++w) out.push_back(static_cast<std::uint8_t>(*w));
  }
}

void repeat_to(std::vector<std::uint8_t>& out, std::size_t bytes) {
  const std::size_t have = out.size();
  // Reads wrap within the original bytes: "abc" extended to 7 becomes "abcabca". The buffer must
  // not be empty, or the remainder would divide by zero.
  for (std::size_t i = 0; out.size() < bytes; i = (i + 1) % have) out.push_back(out[i]);
}

}  // namespace

std::size_t corpus_megabytes(std::size_t fallback) {
  const char* mb = std::getenv("LUMO_PERF_CORPUS_MB");
  if (mb == nullptr || *mb == 0) return fallback;
  const long v = std::strtol(mb, nullptr, 10);
  // Text without a leading number parses as 0 and so takes the fallback, as negative values do.
  return v > 0 ? static_cast<std::size_t>(v) : fallback;
}

std::vector<std::uint8_t> make_corpus(std::size_t bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes);
  if (const char* file = std::getenv("LUMO_PERF_CORPUS"); file != nullptr && *file != 0) {
    std::ifstream in(file, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (out.size() > bytes) out.resize(bytes);
    source_note = file;
  }
  // A named file that cannot be read or is empty ends up here too.
  if (out.empty()) {
    append_command(out, "zcat -f /usr/share/man/man*/*.gz 2>/dev/null", bytes);
    source_note = "manual pages";
    if (out.size() < bytes) {
      append_command(out,
                     "find /usr/share/doc -type f \\( -name '*.txt' -o -name 'README*' -o -name 'copyright' "
                     "-o -name 'NEWS*' -o -name 'changelog*' \\) -print0 2>/dev/null | xargs -0 zcat -f 2>/dev/null",
                     bytes);
      source_note += " + /usr/share/doc";
    }
  }
  if (out.size() < (1u << 20)) {
    append_generated(out, bytes);
    source_note = "generated prose";
  }
  // Generated words already fill the buffer to the full size, so only a text of 1 MiB or more is
  // repeated.
  if (out.size() < bytes) {
    repeat_to(out, bytes);
    source_note += " (repeated)";
  }
  return out;
}

const std::string& corpus_source() { return source_note; }

}  // namespace perf
