// Writes the seed corpora of the fuzz targets into DIR/<target>/ from the
// small library as the library writer builds it: its volumes, its stored
// documents, LZ data, key scripts, print parameter files and stamped files.
//   fuzz_seeds DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "hdx/lz.h"
#include "small_library.h"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& dir, const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir / target);
  std::ofstream(dir / target / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const fs::path dir = argv[1];
  try {
    const hdx::Library lib = lumo::fuzz::small_library();
    const hdx::BuiltLibrary built = hdx::build_library(lib, {.base_name = "lib"});

    // volume: flag byte (1: packed) and the volume file.
    put(dir, "volume", "plain", "\0" + text(built.file("plain.ddb").bytes));
    put(dir, "volume", "packed", "\1" + text(built.file("man1.ddb_packed").bytes));

    // document: flag byte (1: packed, 2: user copy, 4: plain file) and the stored document.
    for (const auto& [name, place] : built.places) {
      const auto& logical = built.file(place.file).logical;
      const std::size_t at = 530 + place.offset;
      const std::size_t length = be32(logical, at) + 4;
      const std::string doc(logical.begin() + static_cast<long>(at), logical.begin() + static_cast<long>(at + length));
      put(dir, "document", name, std::string(1, name == "Cats" ? '\1' : '\0') + doc);
      if (name == "Dogs") put(dir, "document", "Dogs-user-copy", "\2" + doc);
    }

    // document, flag 4: a plain file and a contents list.
    put(dir, "document", "plain-file", "\4Plain text\r\nwith [word]\r\n\x1a\x1a");
    put(dir, "document", "contents-list", "\4|Contents\r\nRead me|  readme.txt\r\nOther|  doc.txt\r\n");

    // chunk: LZ data of a text and of a run.
    const std::string sample = "Line 1 of the cats, with a [word]. Line 2 of the cats, with a [word].\r\n";
    put(dir, "chunk", "text", text(hdx::lz_compress(std::span(reinterpret_cast<const std::uint8_t*>(sample.data()), sample.size()))));
    const std::string run(300, 'z');
    put(dir, "chunk", "run", text(hdx::lz_compress(std::span(reinterpret_cast<const std::uint8_t*>(run.data()), run.size()))));

    // keys: a menu walk, an index search, the cursors and the plain files.
    put(dir, "keys", "menu", "A\x83\x83\x81\r\x1b" "B\r-+I\r\r\x86\r");
    put(dir, "keys", "search", "\x88" "cat\r\x85\r\x8b\x88" "Dogs\r\r\x88\r");
    put(dir, "keys", "cursors", "\t\t\r\x80\x81 \x82\x83\x84\x85\x86\x87\x8f\x8f\x96\x97\x98");
    put(dir, "keys", "files", "\x97\r\x85\r\x98\x80\r\x92\x8c" "Z");

    // print: parameter files.
    put(dir, "print", "full",
        "# printer\ntop margin 3\nbottom margin 4\nleft margin 2\nlines per page 20\ncolumns per line 40\n"
        "dev prnout\npp\nbp 27 0x40\nep 0b1 010\nbh 27 69\neh 27 70\nbl 32\nel 033\nx 156 76\nnl 13 10\nulc\ntpr\nraw print\n");
    put(dir, "print", "short", "topmargin 0\nlpp 5\ncpl 1\ndev rdgout\n");

    // library: key count, keys, flag byte, volume 1.
    const std::string walk = "A\x83\x83\x81\r\x88" "ca\r\x8b" "G\x81\x80\x88" "I\x86" "cat\r\x8b";
    const std::string walk_keys = std::string(1, static_cast<char>(walk.size())) + walk;
    put(dir, "library", "packed", walk_keys + "\1" + text(built.file("man1.ddb_packed").bytes));
    put(dir, "library", "twin", walk_keys + std::string(1, '\0') + text(built.file("man1.ddb_packed").logical));

    // checkhdx: stamped files and a file without a trailer.
    const hdx::BuiltLibrary stamped = hdx::build_library(lib, {.base_name = "lib", .trailer = true});
    put(dir, "checkhdx", "stamped-config", text(stamped.file("lib.cfg").bytes));
    put(dir, "checkhdx", "stamped-volume", text(stamped.file("plain.ddb").bytes));
    put(dir, "checkhdx", "plain", text(built.file("lib.cfg").bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
