// perf_make_library: the libraries the reader's benchmarks start on, made
// with the builder's writer library into a folder.
//
//   perf_make_library big DIR MEGABYTES      one packed text document of that size
//                                            (DIR/lumo.cfg) and the same text as
//                                            DIR/big.txt for a pager
//   perf_make_library many DIR VOLUMES DOCS  VOLUMES packed volumes of DOCS short
//                                            documents each; the entry document
//                                            lies in the volume searched last
//   perf_make_library small DIR              a one-screen document, and DIR/small.txt
//   perf_make_library corpus FILE MEGABYTES  the benchmarks' text corpus (corpus.h) as a
//                                            file, for the command-line peers
//   perf_make_library source DIR MEGABYTES VOLUMES
//                                            hdxbuild sources (DIR/library.toml) of
//                                            that much text in documents of 64 KiB,
//                                            spread over VOLUMES packed volumes
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/perf/corpus.h"
#include "bench/perf/document_text.h"
#include "bench/perf/text_library_dir.h"
#include "hdx/library.h"

namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

hdx::Library many_volumes(int volumes, int docs) {
  hdx::Library lib;
  lib.entry = "Entry";
  auto& dom = lib.add_domain("bench", "Entry");
  // Names are looked up in the volumes from the last defined to the first:
  // the first volume is searched last.
  for (int v = 1; v <= volumes; ++v) {
    auto& vol = dom.add_volume(static_cast<std::uint16_t>(v), "vol" + std::to_string(v) + ".ddb_packed");
    for (int d = 0; d < docs; ++d) {
      const std::string name = "Doc" + std::to_string(v) + "x" + std::to_string(d);
      vol.add_document({.name = name, .kind = hdx::Kind::Text,
                        .text = "[" + name + "]\n\nA short document among many, number " + std::to_string(d) + ".\n"});
    }
    if (v == 1)
      vol.add_document({.name = "Entry", .kind = hdx::Kind::Text,
                        .text = std::string(perf::kTopMarker) + "\n\nThe entry document, in the volume searched last.\n"});
  }
  return lib;
}

// The corpus as hdxbuild sources: every byte outside printable ASCII
// becomes a blank, so that any corpus converts to code page 437.
void write_sources(const fs::path& dir, std::size_t megabytes, int volumes) {
  constexpr std::size_t kDocumentBytes = 64 << 10;
  std::string text = perf::document_text(megabytes << 20);
  for (char& c : text)
    if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)) c = ' ';
  const std::size_t docs = (text.size() + kDocumentBytes - 1) / kDocumentBytes;
  const std::size_t per_volume = (docs + static_cast<std::size_t>(volumes) - 1) / static_cast<std::size_t>(volumes);
  std::string manifest = "entry = \"Doc0\"\n\n[[domain]]\nname = \"bench\"\nentry = \"Doc0\"\n";
  std::size_t at = 0;
  for (std::size_t d = 0; d < docs; ++d) {
    const std::size_t v = d / per_volume + 1;
    if (d % per_volume == 0) {
      manifest += "\n  [[domain.volume]]\n  number = " + std::to_string(v) + "\n  file = \"vol" + std::to_string(v) +
                  ".ddb_packed\"\n  sources = \"vol" + std::to_string(v) + "\"\n";
      fs::create_directories(dir / ("vol" + std::to_string(v)));
    }
    // Whole lines, so that no line is cut between two documents.
    std::size_t end = std::min(text.size(), at + kDocumentBytes);
    if (end < text.size()) end = text.find('\n', end) + 1;
    if (end == 0) end = text.size();
    char file[32];
    std::snprintf(file, sizeof file, "%06zu.hdx", d);
    write_text(dir / ("vol" + std::to_string(v)) / file,
               "name: Doc" + std::to_string(d) + "\n---\n" + text.substr(at, end - at));
    at = end;
    if (at >= text.size()) break;
  }
  write_text(dir / "library.toml", manifest);
}

int usage() {
  std::fputs("usage: perf_make_library big DIR MEGABYTES | many DIR VOLUMES DOCS | small DIR\n"
             "       perf_make_library corpus FILE MEGABYTES | source DIR MEGABYTES VOLUMES\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string what = argv[1];
  const fs::path dir = argv[2];
  try {
    if (what == "corpus" && argc == 4) {
      const std::vector<std::uint8_t> corpus = perf::make_corpus(std::stoul(argv[3]) << 20);
      write_text(dir, std::string(corpus.begin(), corpus.end()));
      return 0;
    }
    fs::create_directories(dir);
    if (what == "big" && argc == 4) {
      const std::string text = perf::document_text(std::stoul(argv[3]) << 20);
      write_text(dir / "big.txt", text);
      hdx::write_library(perf::one_text_document(text), dir, {.keep_bytes = false});
    } else if (what == "many" && argc == 5) {
      hdx::write_library(many_volumes(std::stoi(argv[3]), std::stoi(argv[4])), dir);
    } else if (what == "source" && argc == 5) {
      write_sources(dir, std::stoul(argv[3]), std::stoi(argv[4]));
    } else if (what == "small" && argc == 3) {
      std::string text = std::string(perf::kTopMarker) + "\n\n";
      for (int i = 1; i <= 20; ++i) text += "A small document for the start-up benchmark, line " + std::to_string(i) + ".\n";
      text += std::string(perf::kEndMarker) + "\n";
      write_text(dir / "small.txt", text);
      hdx::write_library(perf::one_text_document(text), dir);
    } else {
      return usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "perf_make_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
