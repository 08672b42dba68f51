// A folder made whole or not at all (hdxbuild extract into a new folder):
// what a finished run leaves, what a run stopped half-way leaves, and a
// target that appears while the files are written.
#include "staged_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every regular file under `dir`: relative path -> contents.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), dir).string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::map<std::string, std::string> kFiles = {
    {"library.toml", "entry = \"Home\"\n"},
    {"volume-1/0001-home.hdx", "name: Home\n---\nThe first document.\n"},
    {"volume-1/0002-next.hdx", std::string(100000, 'x')},
    {"user/0001-copy.hdx", ""},
};

void write_all(hdx::StagedFolder& folder) {
  for (const auto& [name, text] : kFiles) folder.write(name, bytes_of(text));
}

TEST(StagedFolder, CommittedFolderHoldsEveryFileAndNothingBesideIt) {
  probe::TempDir dir("staged");
  const fs::path target = dir.path() / "out";
  {
    hdx::StagedFolder folder(target);
    EXPECT_FALSE(fs::exists(target)) << "the folder appears only when it is whole";
    write_all(folder);
    EXPECT_FALSE(fs::exists(target));
    folder.commit();
  }
  EXPECT_EQ(tree(target), kFiles);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
}

TEST(StagedFolder, ParentFoldersAreMade) {
  probe::TempDir dir("staged");
  const fs::path target = dir.path() / "a" / "b" / "out";
  hdx::StagedFolder folder(target);
  write_all(folder);
  folder.commit();
  EXPECT_EQ(tree(target), kFiles);
}

TEST(StagedFolder, FailureHalfWayLeavesNothing) {
  // A write that fails (a name given twice) ends the run: the folder asked
  // for never appears and the staging folder goes with the error.
  probe::TempDir dir("staged");
  const fs::path target = dir.path() / "out";
  try {
    hdx::StagedFolder folder(target);
    folder.write("volume-1/0001-home.hdx", bytes_of("one"));
    folder.write("volume-1/0001-home.hdx", bytes_of("two"));
    ADD_FAILURE() << "a name given twice was written over";
  } catch (const hdx::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("0001-home.hdx"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(StagedFolder, RunKilledHalfWayLeavesNoFolderThatLooksWhole) {
  // A child process writes some of the files and ends without committing or
  // cleaning up, as a killed one would: the folder asked for does not
  // exist, only the staging folder beside it, and a new run still works.
  probe::TempDir dir("staged");
  const fs::path target = dir.path() / "out";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      hdx::StagedFolder folder(target);
      folder.write("library.toml", bytes_of("entry = \"Home\"\n"));
      folder.write("volume-1/0001-home.hdx", bytes_of("name: Home\n---\n"));
      ::_exit(0);  // the destructor never runs, as when the process is killed
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The child's destructor did not run: it left its staging folder.
  EXPECT_FALSE(fs::exists(target));
  const std::vector<std::string> left = names_in(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], "out");
  EXPECT_TRUE(left[0].rfind("out.", 0) == 0 && left[0].ends_with(".tmp")) << left[0];

  hdx::StagedFolder again(target);
  write_all(again);
  again.commit();
  EXPECT_EQ(tree(target), kFiles);
}

struct Intruder {
  const char* what;
  void (*make)(const fs::path& target);
};

void PrintTo(const Intruder& i, std::ostream* os) { *os << i.what; }

class TargetAppearsMeanwhile : public ::testing::TestWithParam<Intruder> {};

TEST_P(TargetAppearsMeanwhile, IsLeftAsItIs) {
  probe::TempDir dir("staged");
  const fs::path target = dir.path() / "out";
  std::map<std::string, std::string> theirs;
  {
    hdx::StagedFolder folder(target);
    write_all(folder);
    GetParam().make(target);
    if (fs::is_directory(target)) theirs = tree(target);
    EXPECT_THROW(folder.commit(), hdx::BuildError);
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"}) << "the staging folder went with the error";
  if (fs::is_directory(target)) {
    EXPECT_EQ(tree(target), theirs);
  } else {
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a file");
  }
}

const Intruder kIntruders[] = {
    {"an empty folder", [](const fs::path& t) { fs::create_directory(t); }},
    {"a folder with a file",
     [](const fs::path& t) {
       fs::create_directory(t);
       std::ofstream(t / "mine.txt") << "someone else's";
     }},
    {"a file", [](const fs::path& t) { std::ofstream(t) << "a file"; }},
};

INSTANTIATE_TEST_SUITE_P(Staged, TargetAppearsMeanwhile, ::testing::ValuesIn(kIntruders),
                         [](const auto& param) {
                           std::string name = param.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
