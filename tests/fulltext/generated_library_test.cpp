// The index and the scan on a larger generated library: the same hits in
// the same order, with the same scores, for words common and rare, several
// words and phrases; and the scan the same on one thread, on all, and with
// the volumes read in slices.
#include <gtest/gtest.h>

#include <random>

#include "fulltext/index/index_writer.h"
#include "fulltext/index/library_index.h"
#include "fulltext/index/sqlite_handle.h"
#include "fulltext/library_scan.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "tests/fulltext/search_fixture.h"

namespace {

// Words drawn with falling frequencies, so that some occur everywhere and
// some in a few documents; titles hold a word or two of them.
hdx::Library generated_library() {
  std::mt19937 rng(20261224);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 400; ++i) vocabulary.push_back("w" + std::to_string(i) + (i % 7 == 0 ? "x" : ""));
  std::vector<double> weights;
  for (int i = 0; i < 400; ++i) weights.push_back(1.0 / (i + 1));
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<int> lines(1, 40), words(1, 12);
  hdx::Library lib;
  auto& dom = lib.add_domain("gen", "");
  for (int v = 1; v <= 3; ++v) {
    auto& vol = dom.add_volume(static_cast<std::uint16_t>(v), "gen" + std::to_string(v) + (v == 2 ? ".ddb" : ".ddb_packed"));
    for (int d = 0; d < 400; ++d) {
      std::string text = "[" + vocabulary[static_cast<std::size_t>(pick(rng))] + "]\n\n";
      for (int l = lines(rng); l > 0; --l) {
        for (int w = words(rng); w > 0; --w) text += vocabulary[static_cast<std::size_t>(pick(rng))] + " ";
        text += "\n";
      }
      const std::string name = "D" + std::to_string(v) + "x" + std::to_string(d) + " " +
                               vocabulary[static_cast<std::size_t>(pick(rng)) % 60];
      if (lib.entry.empty()) lib.entry = name;
      vol.add_document({.name = name, .text = text});
    }
  }
  // One document larger than a scan queues: matched as it is read.
  std::string big;
  while (big.size() < 300000) big += vocabulary[static_cast<std::size_t>(pick(rng))] + (big.size() % 70 < 8 ? "\n" : " ");
  lib.domains.front().volumes.front().add_document({.name = "Big", .text = big + "\n"});
  return lib;
}

TEST(GeneratedLibrary, TheIndexGivesTheScansHitsInTheScansOrder) {
  probe::TempDir dir("fulltext-gen");
  const auto config = fulltext_test::write(generated_library(), dir);
  const hdx::LibraryFolder files(config);
  const fulltext::StoredLibrary folder(files);
  const auto path = fulltext::index_path_for(config);
  fulltext::write_index(folder, files.stamps(folder.plain_file_names()), path);
  // An index written before it recorded its count of words: the lengths are counted when searched.
  const auto uncounted = dir.path() / "uncounted.fts";
  std::filesystem::copy_file(path, uncounted);
  fulltext::Database(uncounted, fulltext::Database::Mode::Create).exec("DELETE FROM meta WHERE key = 'words'");
  auto index = fulltext::LibraryIndex::open(path);
  auto uncounted_index = fulltext::LibraryIndex::open(uncounted);
  const fulltext::StoredLibrary sliced(files, 16 << 10);  // every volume read in several slices
  EXPECT_GT(sliced.part_count(), folder.part_count());
  // Words in nearly every document and in a few: the rows' lengths read in one pass and one by one.
  for (const char* typed : {"w0x", "w1", "w3", "w7x", "w50", "w398", "w2 w5", "w0x w1 w2", "\"w0x w1\"", "\"w3 w3\"",
                            "w10 \"w1 w0x\"", "w14x w21x", "d1x3", "nothing"}) {
    const auto q = fulltext::Query::parse(typed);
    for (std::size_t max_hits : {10u, 200u}) {
      const auto from_index = index.search(q, folder, {.max_hits = max_hits});
      const auto from_scan = fulltext::scan_library(folder, q, {.max_hits = max_hits});
      EXPECT_EQ(fulltext_test::describe(from_index), fulltext_test::describe(from_scan)) << typed;
      EXPECT_EQ(fulltext_test::describe(uncounted_index.search(q, folder, {.max_hits = max_hits})),
                fulltext_test::describe(from_scan))
          << typed;
      EXPECT_EQ(fulltext_test::describe(fulltext::scan_library(sliced, q, {.max_hits = max_hits})),
                fulltext_test::describe(from_scan))
          << typed;
      EXPECT_EQ(fulltext_test::describe(fulltext::scan_library(folder, q, {.max_hits = max_hits, .threads = 1})),
                fulltext_test::describe(from_scan))
          << typed;
      EXPECT_EQ(from_scan.documents, 1201u);
      EXPECT_EQ(from_scan.matched == 0, std::string(typed) == "nothing") << typed;
    }
  }
}

}  // namespace
