// hdxbuild as a real process on files that are not what it expects: a FIFO
// never makes it wait, a folder, FIFO or device is refused and left as it
// was, every failure names the file, a symlink is stamped through, another
// hard link, the owner and the mode are kept, and a file stamped already
// is left alone. Everything is made in a temporary folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "hdx/trailer.h"
#include "tests/hostile/process_run.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool stamped(const fs::path& file, std::string_view covered) {
  const std::string bytes = contents(file);
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return bytes.size() == covered.size() + hdx::kTrailerSize && bytes.starts_with(covered) &&
         hdx::has_valid_trailer(all);
}

mode_t type_of(const fs::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class HdxbuildFiles : public ::testing::Test {
 protected:
  ProcessResult hdxbuild(std::vector<std::string> args) {
    args.insert(args.begin(), HDXBUILD_BINARY);
    const ProcessResult run = run_process(args, dir.path());
    EXPECT_FALSE(run.hung) << "hdxbuild waited for ever";
    return run;
  }
  // hdxbuild run by the shell with the command line given ($0 is hdxbuild).
  ProcessResult hdxbuild_in_shell(const std::string& command) {
    const ProcessResult run = run_process({"/bin/sh", "-c", command, HDXBUILD_BINARY}, dir.path());
    EXPECT_FALSE(run.hung) << "hdxbuild waited for ever";
    return run;
  }
  // A device node of the test's own (the numbers of the null device), when
  // the test may make one.
  bool make_device(const std::string& name) {
    if (::mknod((dir.path() / name).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return true;
    std::cout << "device node not tried: mknod needs root (" << std::strerror(errno) << ")\n";
    return false;
  }

  TempDir dir{false};
};

TEST_F(HdxbuildFiles, StampRefusesWhatIsNotARegularFileNamingItAndGoesOn) {
  put(dir.path() / "one", "first file");
  put(dir.path() / "two", "second file");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string name;
    mode_t type;
    std::string said;
  };
  std::vector<Case> cases = {
      {"fifo", S_IFIFO, "hdxbuild: fifo: a FIFO, not a regular file; left as it is\n"},
      {"folder", S_IFDIR, "hdxbuild: folder: a folder, not a regular file; left as it is\n"},
  };
  if (make_device("device"))
    cases.push_back({"device", S_IFCHR, "hdxbuild: device: a character device, not a regular file; left as it is\n"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(dir.path() / "one", "first file");
    put(dir.path() / "two", "second file");
    const ProcessResult run = hdxbuild({"stamp", "one", c.name, "two"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(type_of(dir.path() / c.name), c.type) << "it is still what it was";
    EXPECT_TRUE(stamped(dir.path() / "one", "first file"));
    EXPECT_TRUE(stamped(dir.path() / "two", "second file")) << "the files after it are stamped all the same";
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}

TEST_F(HdxbuildFiles, StampNamesTheFileOfEveryFailure) {
  const ProcessResult missing = hdxbuild({"stamp", "missing"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "hdxbuild: missing: cannot open: No such file or directory\n");
  fs::create_symlink("nowhere/at/all", dir.path() / "dangling");
  const ProcessResult dangling = hdxbuild({"stamp", "dangling"});
  EXPECT_EQ(dangling.status, 1);
  EXPECT_EQ(dangling.err.find("hdxbuild: dangling: "), 0u) << dangling.err;
}

// A disk that is full for the new bytes (a file size limit of 512 bytes):
// the file is named, the old bytes stay, with one link or two, and
// hdxbuild is not ended by SIGXFSZ.
TEST_F(HdxbuildFiles, StampOnAFullDiskNamesTheFileAndKeepsIt) {
  const std::string old(2000, 'o');
  put(dir.path() / "single", old);
  put(dir.path() / "linked", old);
  fs::create_hard_link(dir.path() / "linked", dir.path() / "other");
  for (const std::string name : {"single", "linked"}) {
    SCOPED_TRACE(name);
    const ProcessResult run = hdxbuild_in_shell("ulimit -f 1 && exec \"$0\" stamp " + name);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hdxbuild: " + name + ": cannot write it whole: " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(contents(dir.path() / name), old);
  }
  EXPECT_EQ(contents(dir.path() / "other"), old);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"linked", "other", "single"})) << "no temporary file is left";
}

TEST_F(HdxbuildFiles, StampWritesThroughASymlinkAndKeepsLinksOwnerAndMode) {
  put(dir.path() / "real/program", "an executable");
  ASSERT_EQ(::chmod((dir.path() / "real/program").c_str(), 0751), 0);
  fs::create_symlink("real/program", dir.path() / "link");
  fs::create_hard_link(dir.path() / "real/program", dir.path() / "second-name");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir.path() / "real/program").c_str(), 12345, 23456), 0);
  }

  const ProcessResult run = hdxbuild({"stamp", "link"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_TRUE(stamped(dir.path() / "real/program", "an executable"));
  EXPECT_TRUE(stamped(dir.path() / "second-name", "an executable")) << "the other hard link sees the trailer";
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "real/program").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_nlink, 2u);
  if (root) {
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
  } else {
    std::cout << "owner not tried: giving a file to another user needs root\n";
  }
}

TEST_F(HdxbuildFiles, StampLeavesAFileWithAValidTrailerAlone) {
  put(dir.path() / "file", "contents");
  ASSERT_EQ(hdxbuild({"stamp", "file"}).status, 0);
  const std::string once = contents(dir.path() / "file");
  const ProcessResult again = hdxbuild({"stamp", "file"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "hdxbuild: file: carries a valid trailer already; left as it is\n");
  EXPECT_EQ(contents(dir.path() / "file"), once);

  // A trailer that no longer matches is not valid: the file is stamped again.
  std::string damaged = once;
  damaged[0] = 'C';
  put(dir.path() / "file", damaged);
  EXPECT_EQ(hdxbuild({"stamp", "file"}).out, "");
  EXPECT_TRUE(stamped(dir.path() / "file", damaged));
}

// The outputs of a build: one that is a FIFO or a folder is refused, named,
// and nothing of the build is put in place; a symlink is written through.
TEST_F(HdxbuildFiles, BuildRefusesAnOutputThatIsNotARegularFile) {
  put(dir.path() / "src/library.toml",
      "entry = \"Main\"\n[[domain]]\nname = \"d\"\n[[domain.volume]]\nnumber = 1\nfile = \"v.ddb\"\nsources = \"v\"\n");
  put(dir.path() / "src/v/main.hdx", "name: Main\n---\nhello\n");
  fs::create_directory(dir.path() / "out");
  ASSERT_EQ(::mkfifo((dir.path() / "out/v.ddb").c_str(), 0644), 0);
  const ProcessResult fifo = hdxbuild({"build", "src", "-o", "out"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.err, "hdxbuild: out/v.ddb: a FIFO, not a regular file; left as it is\n");
  EXPECT_EQ(type_of(dir.path() / "out/v.ddb"), static_cast<mode_t>(S_IFIFO));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path() / "out")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"v.ddb"}) << "nothing else of the build is put in place";

  fs::remove(dir.path() / "out/v.ddb");
  put(dir.path() / "elsewhere/v.ddb", "an older volume");
  fs::create_symlink("../elsewhere/v.ddb", dir.path() / "out/v.ddb");
  const ProcessResult linked = hdxbuild({"build", "src", "-o", "out"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out/v.ddb"));
  EXPECT_NE(contents(dir.path() / "elsewhere/v.ddb"), "an older volume");
}

}  // namespace
}  // namespace lumo::testing
