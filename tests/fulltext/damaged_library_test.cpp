// Damaged volumes: bytes of the name directory, the document headers and
// the packed chunks changed at random. The search reads what it can and
// never reads outside what it holds (the sanitizer build checks that);
// the index is written whole or refused.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "fulltext/index/index_writer.h"
#include "fulltext/library_scan.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "tests/fulltext/search_fixture.h"

namespace {

hdx::Library library() {
  hdx::Library lib;
  lib.entry = "D0";
  auto& dom = lib.add_domain("d", "D0");
  auto& packed = dom.add_volume(1, "one.ddb_packed");
  auto& plain = dom.add_volume(2, "two.ddb");
  for (int i = 0; i < 40; ++i) {
    std::string text = "[D" + std::to_string(i) + "]\n\n";
    for (int l = 0; l < 30; ++l) text += "line " + std::to_string(l) + " of some words and printing\n";
    (i % 2 ? plain : packed).add_document({.name = "D" + std::to_string(i), .text = text});
  }
  lib.user_documents.push_back({.name = "D3", .text = "a users' copy about printing\n"});
  dom.add_volume(0, "norvale.ddb");
  return lib;
}

void damage(const std::filesystem::path& file, std::mt19937& rng, int bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint32_t>(f.tellg());
  // Mostly the head of the file, where the directory and the first headers are.
  std::uniform_int_distribution<std::uint32_t> head(0, std::min<std::uint32_t>(size - 1, 2048)), any(0, size - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < bytes; ++i) {
    f.seekp(i % 2 ? head(rng) : any(rng));
    f.put(static_cast<char>(byte(rng)));
  }
}

TEST(DamagedLibrary, TheSearchReadsWhatItCanAndNothingElse) {
  probe::TempDir dir("fulltext-damaged");
  const auto config = fulltext_test::write(library(), dir);
  std::map<std::string, std::string> original;
  for (const char* f : {"one.ddb_packed", "two.ddb", "norvale.usr"}) {
    std::ifstream in(dir.path() / f, std::ios::binary);
    original[f] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    for (const auto& [name, bytes] : original) std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    const char* victim = round % 3 == 0 ? "one.ddb_packed" : round % 3 == 1 ? "two.ddb" : "norvale.usr";
    damage(dir.path() / victim, rng, 1 + round % 8);
    const hdx::LibraryFolder files(config);
    const fulltext::StoredLibrary folder(files, 1024);
    const auto r = fulltext::scan_library(folder, fulltext::Query::parse("printing"));
    EXPECT_LE(r.matched, r.documents) << "round " << round;
    EXPECT_LE(r.documents, 41u) << "round " << round;
    const auto index = dir.path() / "lumo.fts";
    std::filesystem::remove(index);
    try {
      fulltext::write_index(folder, files.stamps(folder.plain_file_names()), index);
    } catch (const std::exception&) {
      EXPECT_FALSE(std::filesystem::exists(index)) << "round " << round;
    }
  }
}

}  // namespace
