// Writing a file whole never harms what its name stands for: a symlink is
// written through, a folder, FIFO or device is refused and left as it was,
// another hard link sees the new bytes, and the owner, group and mode stay.
// Everything is made in a temporary folder of the test's own.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/test_reader.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct stat status_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
  return st;
}

// The names in the folder, to show that no temporary file is left.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplace, WritesThroughSymlinksToTheirTarget) {
  TempDir dir(false);
  fs::create_directory(dir.path() / "real");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes "name" in the folder
    fs::path written;                           // the file that must get the bytes
  };
  const fs::path d = dir.path();
  const std::vector<Case> cases = {
      {"a symlink to a file",
       [](const fs::path& p) {
         put(p.parent_path() / "real/one", "old");
         fs::create_symlink("real/one", p);
       },
       d / "real/one"},
      {"a chain of two relative symlinks",
       [](const fs::path& p) {
         put(p.parent_path() / "real/two", "old");
         fs::create_symlink("two", p.parent_path() / "real/link");
         fs::create_symlink("real/link", p);
       },
       d / "real/two"},
      {"an absolute symlink",
       [d](const fs::path& p) {
         put(d / "real/three", "old");
         fs::create_symlink(d / "real/three", p);
       },
       d / "real/three"},
      {"a symlink to a file not made yet", [](const fs::path& p) { fs::create_symlink("real/four", p); },
       d / "real/four"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path name = d / "name";
    fs::remove(name);
    c.make(name);
    EXPECT_EQ(replace_file(name.string(), bytes_of("new bytes")), ReplaceResult::written);
    EXPECT_TRUE(fs::is_symlink(name)) << "the symlink stays a symlink";
    EXPECT_EQ(contents(c.written), "new bytes");
  }
  EXPECT_EQ(names_in(d / "real"), (std::vector<std::string>{"four", "link", "one", "three", "two"}));
}

TEST(FileReplace, RefusesWhatIsNotARegularFileAndLeavesIt) {
  TempDir dir(false);
  const fs::path d = dir.path();
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
  fs::create_directory(d / "folder");
  fs::create_symlink("fifo", d / "to-fifo");
  std::vector<std::pair<std::string, mode_t>> names = {{"fifo", S_IFIFO}, {"folder", S_IFDIR}, {"to-fifo", S_IFIFO}};
  // A device node of the test's own (the numbers of the null device) when
  // the test may make one.
  if (::mknod((d / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    names.push_back({"device", S_IFCHR});
  else
    std::cout << "device node not tried: mknod needs root (" << std::strerror(errno) << ")\n";
  for (const auto& [name, type] : names) {
    SCOPED_TRACE(name);
    FileReplacement r((d / name).string());
    EXPECT_EQ(r.stage(bytes_of("18 bytes of colour")), ReplaceResult::not_regular);
    EXPECT_NE(std::string(r.kind()), "");
    struct stat st {};
    ASSERT_EQ(::stat((d / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, type) << "it is still what it was";
    EXPECT_EQ(replace_file((d / name).string(), bytes_of("x")), ReplaceResult::not_regular);
  }
  EXPECT_TRUE(fs::is_symlink(d / "to-fifo"));
  EXPECT_TRUE(fs::is_empty(d / "folder"));
  EXPECT_EQ(names_in(d).size(), names.size() + 0u);
}

TEST(FileReplace, OtherHardLinksSeeTheNewBytes) {
  TempDir dir(false);
  const fs::path one = dir.path() / "one", two = dir.path() / "two";
  put(one, "the old bytes, longer than the new");
  fs::create_hard_link(one, two);
  const ino_t inode = status_of(one).st_ino;
  EXPECT_EQ(replace_file(one.string(), bytes_of("new")), ReplaceResult::written);
  EXPECT_EQ(contents(one), "new");
  EXPECT_EQ(contents(two), "new");
  EXPECT_EQ(status_of(one).st_ino, inode);
  EXPECT_EQ(status_of(one).st_nlink, 2u);
  EXPECT_EQ(replace_file(two.string(), bytes_of("grown again by the other name")), ReplaceResult::written);
  EXPECT_EQ(contents(one), "grown again by the other name");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"one", "two"}));
}

// A file staged from pieces holds them one after the other, on both ways of
// writing: beside the target and renamed, or in place for a hard link.
// More pieces than one write takes, empty ones among them, and one large.
TEST(FileReplace, PiecesAreWrittenInTheirOrder) {
  TempDir dir(false);
  const fs::path single = dir.path() / "single", linked = dir.path() / "linked";
  put(single, "old");
  put(linked, "old");
  fs::create_hard_link(linked, dir.path() / "other name");
  std::vector<std::string> texts;
  for (int k = 0; k < 700; ++k) texts.push_back(k % 5 == 0 ? std::string() : std::to_string(k) + ",");
  texts.push_back(std::string(3 << 20, 'x'));
  texts.push_back("end");
  std::vector<std::span<const std::uint8_t>> pieces;
  std::string whole;
  for (const std::string& t : texts) {
    pieces.push_back(bytes_of(t));
    whole += t;
  }
  for (const fs::path& file : {single, linked}) {
    FileReplacement r(file.string());
    ASSERT_EQ(r.stage_pieces(pieces), ReplaceResult::written) << file;
    ASSERT_EQ(r.commit(), ReplaceResult::written) << file;
    EXPECT_TRUE(contents(file) == whole) << file << " holds " << contents(file).size() << " bytes";
  }
  EXPECT_TRUE(contents(dir.path() / "other name") == whole);
}

// A write past the file size limit fails before any byte changes, whether
// the file is replaced by a rename or written in place; the process lives.
TEST(FileReplace, SizeLimitFailsWithTheOldBytesKept) {
  TempDir dir(false);
  const fs::path single = dir.path() / "single", linked = dir.path() / "linked", other = dir.path() / "other";
  put(single, "old");
  put(linked, "old");
  fs::create_hard_link(linked, other);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);  // SIGXFSZ keeps its default: it would end the test
  const ReplaceResult alone = replace_file(single.string(), bytes_of("more than eight bytes"));
  const ReplaceResult in_place = replace_file(linked.string(), bytes_of("more than eight bytes"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(alone, ReplaceResult::short_write);
  EXPECT_EQ(in_place, ReplaceResult::short_write);
  for (const auto& f : {single, linked, other}) EXPECT_EQ(contents(f), "old") << f;
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"linked", "other", "single"}));
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGXFSZ), 0) << "no SIGXFSZ left to strike later";
}

TEST(FileReplace, KeepsOwnerGroupAndMode) {
  TempDir dir(false);
  const fs::path file = dir.path() / "theirs";
  put(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
  } else {
    std::cout << "owner not tried: giving a file to another user needs root\n";
  }
  const struct stat before = status_of(file);
  EXPECT_EQ(replace_file(file.string(), bytes_of("new")), ReplaceResult::written);
  const struct stat after = status_of(file);
  EXPECT_EQ(contents(file), "new");
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// A user who may write a file of another user but not give files away
// writes it in place: it stays the other user's.
TEST(FileReplace, FileOfAnotherUserStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user and to become a user";
  TempDir dir(false);
  const fs::path file = dir.path() / "shared";
  put(file, "old");
  ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(34567) != 0 || ::setuid(34567) != 0) ::_exit(2);
    ::_exit(replace_file(file.string(), bytes_of("written by another")) == ReplaceResult::written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents(file), "written by another");
  EXPECT_EQ(status_of(file).st_uid, 12345u);
  EXPECT_EQ(status_of(file).st_gid, 23456u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shared"});
}

TEST(FileReplace, StagedButNotCommittedLeavesEverythingAsItWas) {
  TempDir dir(false);
  const fs::path single = dir.path() / "single", linked = dir.path() / "linked";
  put(single, "old");
  put(linked, "old");
  fs::create_hard_link(linked, dir.path() / "other");
  {
    FileReplacement a(single.string()), b(linked.string());
    EXPECT_EQ(a.stage(bytes_of("new")), ReplaceResult::written);
    EXPECT_EQ(b.stage(bytes_of("new")), ReplaceResult::written);
  }
  EXPECT_EQ(contents(single), "old");
  EXPECT_EQ(contents(linked), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"linked", "other", "single"}));
}

}  // namespace
}  // namespace lumo::testing
