// The stored record of volume names: what a record written and read back
// says of each name and file is what was recorded, and a record damaged
// anywhere never says that a file lacks a name it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "reader/library/volume_name_filter.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using testing::TempDir;

// 300 files: "Common" in every one (its pairs fill more than one block),
// "Even" in the even ones, and names of their own, more in later files.
constexpr int kFiles = 300;

struct Sample {
  std::string path;
  FileIdentity identity;
  std::vector<std::string> names;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (int f = 0; f < kFiles; ++f) {
    Sample s;
    s.path = "vol" + std::to_string(f) + ".ddb_packed";
    s.identity = {.device = 7, .inode = static_cast<std::uint64_t>(1000 + f), .size = 4096 + f,
                  .modified_sec = 1700000000 + f, .modified_nsec = f, .changed_sec = 1700000000 + f, .changed_nsec = 2 * f};
    s.names = {"Common"};
    if (f % 2 == 0) s.names.push_back("Even");
    for (int d = 0; d < 1 + f % 7; ++d) s.names.push_back("Doc" + std::to_string(f) + "x" + std::to_string(d));
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::uint32_t> keys_of(const Sample& s) {
  std::vector<std::uint32_t> keys;
  for (const std::string& n : s.names) keys.push_back(VolumeNameFilter::name_key(n));
  return keys;
}

bool holds(const Sample& s, std::string_view name) {
  const std::uint32_t key = VolumeNameFilter::name_key(name);
  return std::any_of(s.names.begin(), s.names.end(), [&](const std::string& n) { return VolumeNameFilter::name_key(n) == key; });
}

const char* const kProbes[] = {"Common", "COMMON", "Even", "Doc0x0", "doc17X3", "Doc299x5", "Doc299x6", "Nowhere", ""};

std::vector<std::uint8_t> recorded_bytes(const std::vector<Sample>& all) {
  VolumeNameFilter filter;
  for (const Sample& s : all) filter.record(s.path, true, s.identity, keys_of(s));
  return filter.bytes();
}

// The filter read back from a file holding `bytes`; false when it took nothing.
bool load_from(VolumeNameFilter& filter, const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
  const auto path = dir.write("names", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return filter.load(FileSystem().open_path(path.string()));
}

TEST(VolumeNameFilter, ReadBackSaysWhatWasRecorded) {
  const std::vector<Sample> all = samples();
  TempDir dir;
  VolumeNameFilter written;
  for (const Sample& s : all) written.record(s.path, true, s.identity, keys_of(s));
  const std::vector<std::uint8_t> bytes = written.bytes();
  VolumeNameFilter read;
  ASSERT_TRUE(load_from(read, dir, bytes));
  // The filter that wrote the record reads what it wrote, as the one that loads it does.
  for (VolumeNameFilter* filter : {&read, &written}) {
    for (const char* probe : kProbes) {
      const VolumeNameFilter::Holders h = filter->holders(probe);
      EXPECT_TRUE(h.known) << probe;
      for (const Sample& s : all) {
        EXPECT_EQ(filter->may_hold(h, s.path, true, s.identity), holds(s, probe)) << probe << " in " << s.path;
        // Another state of the file, or the file read the other way, is unknown.
        FileIdentity changed = s.identity;
        ++changed.changed_nsec;
        EXPECT_TRUE(filter->may_hold(h, s.path, true, changed)) << probe << " in " << s.path;
        EXPECT_TRUE(filter->may_hold(h, s.path, false, s.identity)) << probe << " in " << s.path;
      }
      EXPECT_TRUE(filter->may_hold(h, "other.ddb_packed", true, all[0].identity));
    }
  }
}

TEST(VolumeNameFilter, RecordedAgainReplacesWhatWasRead) {
  const std::vector<Sample> all = samples();
  TempDir dir;
  VolumeNameFilter filter;
  ASSERT_TRUE(load_from(filter, dir, recorded_bytes(all)));
  // File 3 changed: now it holds "Fresh" and not "Common".
  FileIdentity changed = all[3].identity;
  changed.size += 10;
  filter.record(all[3].path, true, changed, {VolumeNameFilter::name_key("Fresh")});
  EXPECT_FALSE(filter.knows(all[3].path, true, all[3].identity));
  EXPECT_TRUE(filter.knows(all[3].path, true, changed));
  const std::vector<std::uint8_t> bytes = filter.bytes();
  VolumeNameFilter again;
  ASSERT_TRUE(load_from(again, dir, bytes));
  for (VolumeNameFilter* f : {&filter, &again}) {
    EXPECT_TRUE(f->may_hold(all[3].path, true, changed, "Fresh"));
    EXPECT_FALSE(f->may_hold(all[3].path, true, changed, "Common"));
    EXPECT_FALSE(f->may_hold(all[4].path, true, all[4].identity, "Fresh"));
    EXPECT_TRUE(f->may_hold(all[4].path, true, all[4].identity, "Common"));
    EXPECT_TRUE(f->may_hold(all[3].path, true, all[3].identity, "Nowhere")) << "the old state is forgotten";
  }
}

// Damage anywhere: the record is refused whole, or it still never says a
// file lacks a name it holds (the block of a damaged pair is unknown).
TEST(VolumeNameFilter, DamagedRecordNeverHidesAName) {
  const std::vector<Sample> all = samples();
  const std::vector<std::uint8_t> sound = recorded_bytes(all);
  const auto le32 = [&](std::size_t at) {
    return sound[at] | sound[at + 1] << 8 | sound[at + 2] << 16 | static_cast<std::size_t>(sound[at + 3]) << 24;
  };
  const std::size_t pairs_at = le32(16);
  const std::size_t blocks = (le32(12) + 255) / 256;  // each with a fence and a checksum before the pairs
  ASSERT_GT(blocks, 2u);
  ASSERT_EQ(sound.size(), pairs_at + 8 * le32(12));
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    bool refused;  // the whole record is taken as none
  };
  const Damage damages[] = {
      {"the magic", [](auto& b) { b[3] ^= 1; }, true},
      {"the count of files", [](auto& b) { b[8] ^= 1; }, true},
      {"the count of pairs", [](auto& b) { b[12] ^= 1; }, true},
      {"a path", [](auto& b) { b[31] ^= 1; }, true},
      {"an identity", [](auto& b) { b[60] ^= 1; }, true},
      {"a fence", [&](auto& b) { b[pairs_at - 12 * blocks + 4] ^= 0x40; }, true},
      {"a block's checksum", [&](auto& b) { b[pairs_at - 8] ^= 0x01; }, true},
      {"cut short", [](auto& b) { b.pop_back(); }, true},
      {"a byte more", [](auto& b) { b.push_back(0); }, true},
      {"a pair's key", [&](auto& b) { b[pairs_at + 8 * 300] ^= 0x10; }, false},
      {"a pair's file", [&](auto& b) { b[pairs_at + 8 * 5 + 4] ^= 0x01; }, false},
      {"the last pair", [&](auto& b) { b[b.size() - 8] ^= 0x80; }, false},
      {"two pairs swapped", [&](auto& b) {
         std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(pairs_at + 8 * 700),
                          b.begin() + static_cast<std::ptrdiff_t>(pairs_at + 8 * 701),
                          b.begin() + static_cast<std::ptrdiff_t>(pairs_at + 8 * 702));
       }, false},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    std::vector<std::uint8_t> bytes = sound;
    d.apply(bytes);
    VolumeNameFilter filter;
    const bool taken = load_from(filter, dir, bytes);
    EXPECT_EQ(taken, !d.refused);
    EXPECT_EQ(filter.empty(), d.refused);
    for (const char* probe : kProbes) {
      const VolumeNameFilter::Holders h = filter.holders(probe);
      for (const Sample& s : all)
        if (holds(s, probe)) {
          EXPECT_TRUE(filter.may_hold(h, s.path, true, s.identity)) << probe << " in " << s.path;
        }
    }
    if (!taken) continue;
    // Written again, the files read from a record with a damaged pair are
    // left out: each is unknown until it is recorded anew.
    const std::vector<std::uint8_t> rewritten = filter.bytes();
    VolumeNameFilter again;
    ASSERT_TRUE(load_from(again, dir, rewritten));
    EXPECT_TRUE(again.empty());
    EXPECT_FALSE(again.knows(all[0].path, true, all[0].identity));
  }
}

}  // namespace
}  // namespace lumo
