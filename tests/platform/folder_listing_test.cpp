// Names found through the cached folder listings: the same files as reading
// the folder afresh for every lookup, also when the folder changes between
// lookups.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

using testing::TempDir;

// Sets a folder's modification time an hour back, so that its listing is
// trusted until the folder changes again.
void age_folder(const std::filesystem::path& folder) {
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

struct NameCase {
  const char* name;      // as the configuration writes it
  const char* expected;  // the file found, relative to the folder; nullptr when none
};

class CachedLookup : public ::testing::TestWithParam<bool> {};

TEST_P(CachedLookup, FindsTheSameFilesAsAFreshListing) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.write("lumo.cfg", "c");
  dir.write("Man1.DDB", "p");
  dir.write("MAN2.USR", "t");
  dir.write("notes.TXT", "1");
  dir.write("Notes.txt", "2");
  dir.write("lib/inner.ddb", "i");
  dir.write("lib/CHAPTER1.TEX", "x");
  if (GetParam()) {
    age_folder(dir.path());
    age_folder(dir.path() / "lib");
  }

  FileSystem files;
  files.set_library_dir(folder + "/lib");
  const NameCase cases[] = {
      {"lumo.cfg", nullptr},  // relative names are not looked for in the current folder here
      {"LUMO.CFG", nullptr},
      {"inner.ddb", "lib/inner.ddb"},            // beside the configuration
      {"INNER.Ddb", "lib/inner.ddb"},            // beside it, in another letter case
      {"chapter1.text_packed", "lib/CHAPTER1.TEX"},  // beside it, in its 8.3 form
      {"missing.ddb", nullptr},
  };
  const NameCase absolute_cases[] = {
      {"lumo.cfg", "lumo.cfg"},
      {"LUMO.CFG", "lumo.cfg"},
      {"man1.ddb_packed", "Man1.DDB"},  // 8.3 form, another letter case
      {"man1.ddb", "Man1.DDB"},
      {"man2.usr", "MAN2.USR"},
      {"man3.usr", nullptr},
      {"NOTES.txt", "Notes.txt"},  // several spellings: the first in byte order
      {"lib", nullptr},            // a folder is not a file
      {"inner.ddb", nullptr},
  };
  // Each lookup twice: the second one is answered from the listing.
  for (int round = 0; round < 2; ++round) {
    for (const NameCase& c : cases) {
      const auto expected = c.expected ? std::optional<std::string>(folder + "/" + c.expected) : std::nullopt;
      EXPECT_EQ(files.resolve(c.name), expected) << c.name << " round " << round;
    }
    for (const NameCase& c : absolute_cases) {
      const auto expected = c.expected ? std::optional<std::string>(folder + "/" + c.expected) : std::nullopt;
      EXPECT_EQ(files.resolve(folder + "/" + c.name), expected) << c.name << " round " << round;
    }
  }
}

TEST_P(CachedLookup, SeesFilesMadeAndRemovedAfterTheFirstLookup) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.write("notes.TXT", "1");
  if (GetParam()) age_folder(dir.path());

  FileSystem files;
  EXPECT_EQ(files.resolve(folder + "/NEW.TXT"), std::nullopt);
  EXPECT_EQ(files.resolve(folder + "/NOTES.TXT"), folder + "/notes.TXT");

  dir.write("New.Txt", "n");
  EXPECT_EQ(files.resolve(folder + "/NEW.TXT"), folder + "/New.Txt") << "made after a lookup missed";
  dir.write("Notes.txt", "2");
  EXPECT_EQ(files.resolve(folder + "/NOTES.TXT"), folder + "/Notes.txt") << "a spelling first in byte order";

  if (GetParam()) age_folder(dir.path());
  std::filesystem::remove(dir.path() / "Notes.txt");
  EXPECT_EQ(files.resolve(folder + "/NOTES.TXT"), folder + "/notes.TXT") << "the removed spelling is passed over";
  std::filesystem::remove(dir.path() / "New.Txt");
  EXPECT_EQ(files.resolve(folder + "/new.txt"), std::nullopt);
  std::filesystem::create_directory(dir.path() / "NEW.TXT");
  EXPECT_EQ(files.resolve(folder + "/new.txt"), std::nullopt) << "a folder made in its place is not a file";
}

// Freshly changed folders (read again on every lookup) and aged ones (listing kept).
INSTANTIATE_TEST_SUITE_P(FolderAge, CachedLookup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Aged" : "Fresh"; });

}  // namespace
}  // namespace lumo
