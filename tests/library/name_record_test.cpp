// The record of volume names kept from one run to the next: a lookup that
// skips the volumes the record clears finds every name in the same volume
// as the lookup that reads every volume in order, and meets every fault at
// the same moment, with the same message, also after the files changed
// behind the record's back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "hdx/library.h"
#include "reader/service/docid.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using testing::fatal_code_of;
using testing::TempDir;
using testing::TestReader;

// Volumes 1 to 4, searched from 4 down to 1: "Entry" only in volume 1,
// "Twice" in volumes 3 and 1, every volume a few documents of its own.
// Volume 2 is plain, the others packed. The builder refuses a name twice in
// one library, so volume 3 comes from a library of its own.
hdx::Library volumes(std::uint16_t from, std::uint16_t to) {
  hdx::Library lib;
  lib.entry = from == 1 ? "Entry" : "Twice";
  auto& dom = lib.add_domain("names", lib.entry);
  for (std::uint16_t v = from; v <= to; ++v) {
    auto& vol = dom.add_volume(v, "vol" + std::to_string(v) + (v == 2 ? ".vol" : ".ddb_packed"));
    for (int d = 0; d < 30; ++d) {
      const std::string name = "Doc" + std::to_string(v) + "x" + std::to_string(d);
      vol.add_document({.name = name, .text = name + " text\n"});
    }
    if (v == 1) vol.add_document({.name = "Entry", .text = "the entry\n"});
    if (v == 1 || v == 3) vol.add_document({.name = "Twice", .text = "in volume " + std::to_string(v) + "\n"});
  }
  return lib;
}

hdx::BuiltLibrary write_four_volumes(const fs::path& dir) {
  hdx::Library all = volumes(1, 4);
  auto& third = all.domains.front().volumes[2].documents;
  third.pop_back();  // its "Twice"
  hdx::BuiltLibrary built = hdx::write_library(all, dir, {.base_name = "lib"});
  const hdx::BuiltLibrary third_alone = hdx::build_library(volumes(3, 3));
  const auto& bytes = third_alone.file("vol3.ddb_packed").bytes;
  std::ofstream(dir / "vol3.ddb_packed", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return built;
}

// Cuts the plain volume 2 in the middle of the directory entry of its last
// document, "Doc2x29": only a lookup whose chain reaches that entry meets
// the fault.
void cut_last_entry(const fs::path& dir, const hdx::BuiltLibrary& built) {
  const hdx::Placement& last = built.place("Doc2x29");
  for (int d = 0; d < 29; ++d) ASSERT_LT(built.place("Doc2x" + std::to_string(d)).offset, last.offset);
  fs::resize_file(dir / "vol2.vol", 530 + last.offset + 30);
}

// A plain volume file holding "Entry" and "Mine", as a user twin.
std::string plain_volume_bytes() {
  hdx::Library lib;
  lib.entry = "Mine";
  auto& vol = lib.add_domain("user", "Mine").add_volume(9, "twin.vol");
  vol.add_document({.name = "Mine", .text = "my copy\n"});
  vol.add_document({.name = "Entry", .text = "my entry\n"});
  const hdx::BuiltLibrary built = hdx::build_library(lib);
  const auto& bytes = built.file("twin.vol").bytes;
  return std::string(bytes.begin(), bytes.end());
}

void cut_file(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

struct Outcome {
  bool found = false;
  int volume = -1;
  std::string code;  // the fatal error's code, empty for none
  int opens = 0;     // files opened by the lookup
};

// One start of the reader on the library in the current folder: the name
// looked up as the start-up looks up its entry, with the record at
// `record` ("" for none).
Outcome look_up(const std::string& name, const std::string& record) {
  TestReader t;
  t.pc.files().set_change_grain(0);  // the test's files are settled as soon as written
  Outcome out;
  if (!fatal_code_of(t, [&] { t.reader.library.read_config("lib"); }).empty()) return out;
  t.reader.library.use_name_record(record);
  const int before = t.pc.faults().operations(FileFaults::Op::open);
  DocId id;
  out.code = fatal_code_of(t, [&] { out.found = t.reader.library.find_name("**" + name, id); });
  out.opens = t.pc.faults().operations(FileFaults::Op::open) - before;
  if (out.found) out.volume = docid_volume(id);
  return out;
}

struct Case {
  const char* what;
  const char* recorded_with;  // the name of the first start, which writes the record
  std::function<void(const fs::path&)> change;  // what happens to the files after it
  const char* name;           // looked up afterwards
  bool found;
  int volume;                 // where it is found
  bool fault;                 // the lookup ends in a fatal error
  std::function<void(const fs::path&, const hdx::BuiltLibrary&)> before = nullptr;  // done before the first start
};

TEST(NameRecord, LookupsFindWhatTheOrderedSearchFinds) {
  const std::string twin = plain_volume_bytes();
  const Case cases[] = {
      {"the name in the volume searched last", "Entry", nullptr, "Entry", true, 1, false},
      {"a name in two volumes: the one defined last wins", "Entry", nullptr, "Twice", true, 3, false},
      {"a name in no volume", "Entry", nullptr, "Nowhere", false, -1, false},
      {"a name of a cleared volume", "Entry", nullptr, "Doc3x7", true, 3, false},
      {"letter case does not count", "Entry", nullptr, "DOC2X5", true, 2, false},
      {"a user twin made after the record", "Entry",
       [&](const fs::path& d) { std::ofstream(d / "vol3.usr", std::ios::binary) << twin; }, "Entry", true, 3, false},
      {"a user twin holds only its own names", "Entry",
       [&](const fs::path& d) { std::ofstream(d / "vol3.usr", std::ios::binary) << twin; }, "Doc3x7", false, -1,
       false},
      {"a cleared volume removed after the record", "Entry", [](const fs::path& d) { fs::remove(d / "vol3.ddb_packed"); },
       "Twice", true, 1, false},
      {"a cleared volume cut short after the record", "Entry", [](const fs::path& d) { cut_file(d / "vol4.ddb_packed", 40); },
       "Entry", false, -1, true},
      {"a cleared plain volume cut in its directory", "Entry", [](const fs::path& d) { cut_file(d / "vol2.vol", 100); },
       "Entry", false, -1, true},
      {"a volume damaged before the first start is never cleared", "Entry", nullptr, "Doc2x29", false, -1, true,
       cut_last_entry},
      {"and its sound chains read as before", "Entry", nullptr, "Doc2x3", true, 2, false, cut_last_entry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    const hdx::BuiltLibrary built = write_four_volumes(dir.path());
    if (c.before) c.before(dir.path(), built);
    const std::string record = (dir.path() / "state" / "names").string();
    const Outcome first = look_up(c.recorded_with, record);
    EXPECT_EQ(first.code, "");
    if (c.change) c.change(dir.path());

    const Outcome ordered = look_up(c.name, "");
    const Outcome recorded = look_up(c.name, record);
    EXPECT_EQ(ordered.found, c.found);
    EXPECT_EQ(ordered.volume, c.volume);
    EXPECT_EQ(!ordered.code.empty(), c.fault) << ordered.code;
    EXPECT_EQ(recorded.found, ordered.found);
    EXPECT_EQ(recorded.volume, ordered.volume);
    EXPECT_EQ(recorded.code, ordered.code);
  }
}

// With the record, a start opens only the volumes that may hold the name:
// those it clears are not touched until a document of theirs is opened.
TEST(NameRecord, ClearedVolumesAreNotOpened) {
  TempDir dir(true);
  write_four_volumes(dir.path());
  const std::string record = (dir.path() / "state" / "names").string();
  const Outcome first = look_up("Entry", record);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.opens, 5);  // nothing recorded yet: every volume read in order, then the record written
  // Volume 1, which held the name, is recorded by a lookup it does not answer.
  EXPECT_EQ(look_up("Nowhere", record).opens, 2);

  struct Opens {
    const char* name;
    int opens;
  };
  const Opens cases[] = {{"Entry", 1}, {"Doc4x3", 1}, {"Twice", 1}, {"Nowhere", 0}, {"Doc1x0", 1}};
  for (const Opens& c : cases) {
    EXPECT_EQ(look_up(c.name, record).opens, c.opens) << c.name;
    EXPECT_GE(look_up(c.name, "").opens, c.opens) << c.name;
  }

  // Opening a document of a cleared volume opens that volume.
  TestReader t;
  t.pc.files().set_change_grain(0);
  ASSERT_EQ(fatal_code_of(t, [&] { t.reader.library.read_config("lib"); }), "");
  t.reader.library.use_name_record(record);
  DocId id;
  ASSERT_TRUE(t.reader.library.find_name("**Doc3x1", id));
  EXPECT_TRUE(t.reader.library.select_document(id));
}

// A record that is damaged is as none: the lookups read every volume.
TEST(NameRecord, DamagedRecordIsIgnored) {
  TempDir dir(true);
  write_four_volumes(dir.path());
  const fs::path record = dir.path() / "state" / "names";
  ASSERT_TRUE(look_up("Entry", record.string()).found);
  const auto size = fs::file_size(record);
  const std::uintmax_t cuts[] = {0, 7, 12, size / 2, size - 1};
  for (const std::uintmax_t cut : cuts) {
    fs::copy_file(record, dir.path() / "whole", fs::copy_options::overwrite_existing);
    cut_file(record, cut);
    const Outcome o = look_up("Nowhere", record.string());
    EXPECT_FALSE(o.found) << cut;
    EXPECT_EQ(o.opens, 5) << cut;  // every volume read in order, then the record written again
    fs::copy_file(dir.path() / "whole", record, fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// Enough volumes that a lookup looks ahead on helper threads: 300, searched
// from 300 down to 1, two documents each; "Entry" only in volume 1, "Twice"
// in volumes 150 and 1.
constexpr std::uint16_t kManyVolumes = 300;

// The volumes, or volume `only` alone with `extra` among its names. The
// builder refuses a name twice in one library, so volume 150's "Twice" is
// written from a library of its own.
hdx::Library many_volumes(std::uint16_t only = 0, const char* extra = nullptr) {
  hdx::Library lib;
  lib.entry = only == 0 ? "Entry" : "Doc" + std::to_string(only) + "x0";
  auto& dom = lib.add_domain("many", lib.entry);
  for (std::uint16_t v = 1; v <= kManyVolumes; ++v) {
    if (only != 0 && v != only) continue;
    auto& vol = dom.add_volume(v, "vol" + std::to_string(v) + ".ddb_packed");
    for (int d = 0; d < 2; ++d) {
      const std::string name = "Doc" + std::to_string(v) + "x" + std::to_string(d);
      vol.add_document({.name = name, .text = name + " text\n"});
    }
    if (v == 1) {
      vol.add_document({.name = "Entry", .text = "the entry\n"});
      vol.add_document({.name = "Twice", .text = "twice\n"});
    }
    if (extra != nullptr) vol.add_document({.name = extra, .text = "added\n"});
  }
  return lib;
}

// Volume `v` written again in place with `extra` among its names.
void rewrite_volume(const fs::path& dir, std::uint16_t v, const char* extra) {
  const hdx::BuiltLibrary alone = hdx::build_library(many_volumes(v, extra));
  const auto& bytes = alone.file("vol" + std::to_string(v) + ".ddb_packed").bytes;
  std::ofstream(dir / ("vol" + std::to_string(v) + ".ddb_packed"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void rewrite_with_entry(const fs::path& dir, std::uint16_t v) { rewrite_volume(dir, v, "Entry"); }

TEST(NameRecord, LookAheadOverManyVolumesFindsWhatTheOrderedSearchFinds) {
  const std::string twin = plain_volume_bytes();  // holds "Entry" and "Mine"
  TempDir source;
  hdx::write_library(many_volumes(), source.path(), {.base_name = "lib"});
  rewrite_volume(source.path(), 150, "Twice");
  struct ManyCase {
    const char* what;
    std::function<void(const fs::path&)> change;  // after the first start
    const char* name;
    int volume;  // where it is found; -1: nowhere
  };
  const ManyCase cases[] = {
      {"the name in the volume searched last", nullptr, "Entry", 1},
      {"a name in two volumes", nullptr, "Twice", 150},
      {"a name in no volume", nullptr, "Nowhere", -1},
      {"a name of a volume in the middle", nullptr, "doc123X1", 123},
      {"a cleared volume changed after the record", [](const fs::path& d) { rewrite_with_entry(d, 200); }, "Entry",
       200},
      {"two cleared volumes changed", [](const fs::path& d) {
         rewrite_with_entry(d, 20);
         rewrite_with_entry(d, 280);
       }, "Entry", 280},
      {"a user twin made after the record",
       [&](const fs::path& d) { std::ofstream(d / "vol250.usr", std::ios::binary) << twin; }, "Entry", 250},
      {"a user twin hides its volume's names",
       [&](const fs::path& d) { std::ofstream(d / "vol150.usr", std::ios::binary) << twin; }, "Twice", 1},
      {"a cleared volume removed", [](const fs::path& d) { fs::remove(d / "vol150.ddb_packed"); }, "Twice", 1},
  };
  for (const ManyCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    fs::copy(source.path(), dir.path(), fs::copy_options::recursive);
    const std::string record = (dir.path() / "state" / "names").string();
    ASSERT_TRUE(look_up("Entry", record).found);  // reads every volume, records all but volume 1
    if (c.change) c.change(dir.path());
    const Outcome ordered = look_up(c.name, "");
    EXPECT_EQ(ordered.volume, c.volume);
    EXPECT_EQ(ordered.found, c.volume != -1);
    // Twice with the record: the second start reads what the first recorded meanwhile.
    for (int round = 0; round < 2; ++round) {
      const Outcome recorded = look_up(c.name, record);
      EXPECT_EQ(recorded.found, ordered.found) << "round " << round;
      EXPECT_EQ(recorded.volume, ordered.volume) << "round " << round;
      EXPECT_EQ(recorded.code, "") << "round " << round;
      EXPECT_LT(recorded.opens, 10) << "round " << round;  // the cleared volumes are passed over
    }
  }
}

}  // namespace
}  // namespace lumo
