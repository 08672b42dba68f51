// hdxbuild index as its users run it: the index beside the configuration,
// the exit statuses, and nothing left behind when the library is damaged.
#include <gtest/gtest.h>

#include "fulltext/index/library_index.h"
#include "fulltext/library_scan.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "tests/fulltext/search_fixture.h"
#include "tests/hdxbuild/hdxbuild_run.h"

namespace {

using probe::Outcome;
Outcome hdxbuild(const std::string& args) { return probe::run_hdxbuild(args); }

// One packed and one plain volume, each with a single document that holds "purr". A search for it
// therefore shows whether both were indexed, and the loss of one file leaves exactly one document.
hdx::Library two_volumes() {
  hdx::Library lib;
  lib.entry = "Cats";
  auto& dom = lib.add_domain("pets", "Cats");
  dom.add_volume(1, "cats.ddb_packed").add_document({.name = "Cats", .text = "[Cats]\n\nCats purr.\n"});
  dom.add_volume(2, "dogs.ddb").add_document({.name = "Dogs", .text = "[Dogs]\n\nDogs bark and purr rarely.\n"});
  return lib;
}

TEST(IndexCommand, WritesTheIndexBesideTheConfiguration) {
  probe::TempDir dir("fulltext-cli");
  const auto config = fulltext_test::write(two_volumes(), dir);
  const Outcome ok = hdxbuild("index " + config.string());
  ASSERT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("indexed 2 documents"), std::string::npos) << ok.output;
  auto index = fulltext::LibraryIndex::open(dir.path() / "lumo.fts");
  const hdx::LibraryFolder files(config);
  const fulltext::StoredLibrary folder(files);
  // The stamps stored by the command are compared with stamps taken here. An empty list means that
  // both ways of stamping the same files agree, without which a fresh index would look out of
  // date.
  EXPECT_TRUE(index.changed_files([&](const std::string& n) { return files.stamp_now(n); }).empty());
  EXPECT_EQ(fulltext_test::titles(index.search(fulltext::Query::parse("purr"), folder)), "Cats Dogs");

  // The -o run names its own target, and lumo.fts from the first run is already there, so only the
  // other name is checked.
  const Outcome elsewhere = hdxbuild("index " + config.string() + " -o " + (dir.path() / "other.fts").string());
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "other.fts"));
}

TEST(IndexCommand, ADamagedLibraryGetsNoIndex) {
  probe::TempDir dir("fulltext-cli");
  const auto config = fulltext_test::write(two_volumes(), dir);
  // The file still exists but is cut to 10 bytes. That is an error with status 1, unlike a volume
  // that is absent, which is only reported.
  std::filesystem::resize_file(dir.path() / "cats.ddb_packed", 10);
  const Outcome bad = hdxbuild("index " + config.string());
  EXPECT_EQ(bad.status, 1) << bad.output;
  EXPECT_NE(bad.output.find("cats.ddb_packed"), std::string::npos) << bad.output;
  // Looking for "fts" inside the extension also finds side files such as lumo.fts-journal, which a
  // comparison with ".fts" would pass over.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().extension().string().find("fts"), std::string::npos) << e.path();
  // A configuration that cannot be found has a status of its own, 2, so callers can tell it from a
  // damaged library.
  EXPECT_EQ(hdxbuild("index " + (dir.path() / "missing.cfg").string()).status, 2);
}

TEST(IndexCommand, AMissingVolumeIsSaid) {
  probe::TempDir dir("fulltext-cli");
  const auto config = fulltext_test::write(two_volumes(), dir);
  std::filesystem::remove(dir.path() / "dogs.ddb");
  const Outcome ok = hdxbuild("index " + config.string());
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("dogs.ddb: volume file not found"), std::string::npos) << ok.output;
  // The singular and the bracket are part of the match: "indexed 1 documents" would not pass.
  EXPECT_NE(ok.output.find("indexed 1 document ("), std::string::npos) << ok.output;
}

}  // namespace
