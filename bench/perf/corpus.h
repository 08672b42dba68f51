// The text the benchmarks work on: real prose and reference text from the
// manual pages and documentation installed on the machine, made at benchmark
// time and never stored in the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace perf {

// `bytes` of text: the installed manual pages (unpacked), then the plain
// files under /usr/share/doc, repeated when the machine has less than asked.
// When LUMO_PERF_CORPUS names a file, its bytes are taken instead (cut or
// repeated to the size asked). Never empty: a machine without any of these
// gets generated prose.
std::vector<std::uint8_t> make_corpus(std::size_t bytes);

// The corpus size in MiB the benchmarks use: LUMO_PERF_CORPUS_MB, else `fallback`.
std::size_t corpus_megabytes(std::size_t fallback);

// Where the corpus came from, for the benchmark's context line.
const std::string& corpus_source();

}  // namespace perf
