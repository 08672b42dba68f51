// checkhdx run as a real process on files made in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hostile/process_run.h"
#include "verifier/crc16_fast.h"
#include "verifier/trailer_stamp.h"

namespace checkhdx {
namespace {

namespace fs = std::filesystem;

using RunResult = lumo::testing::ProcessResult;

// Binary mode keeps the bytes as they are in the file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The CRC starts from 0 and covers the contents alone, not the trailer that is appended to them.
std::string text_crc_trailer(std::string_view contents) {
  const auto crc =
      crc16_compute(best_path(), 0, {reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()});
  const Trailer trailer = make_trailer(crc);
  return std::string(trailer.begin(), trailer.end());
}

// "\n", whole seconds, ".", two digits, " seconds\n".
bool is_time_report(std::string_view text) {
  constexpr std::string_view kTail = " seconds\n";
  // The 4 is the shortest number, as in "0.27". The size check comes first, so the subtraction in
  // the next step cannot wrap below zero.
  if (text.size() < 1 + 4 + kTail.size() || text.front() != '\n' || !text.ends_with(kTail)) return false;
  const std::string_view number = text.substr(1, text.size() - 1 - kTail.size());
  const std::size_t dot = number.find('.');
  // An empty string is refused, which rules out ".27" with no whole seconds.
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // For "12.34" the dot is at index 2, and 5 - 2 - 1 = 2 digits follow. A second dot would fail
  // the digit check.
  return dot != std::string_view::npos && digits(number.substr(0, dot)) && number.size() - dot - 1 == 2 &&
         digits(number.substr(dot + 1));
}

// Gives each test a new temporary folder and runs the program as a child process in it, so bare
// names such as A.EXE resolve there. The folder goes with everything in it when the test ends.
class CheckhdxRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "checkhdx-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a modifiable
    // string, and it holds the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void write(const std::string& name, std::string_view bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void write_stamped(const std::string& name, std::string_view contents) {
    write(name, std::string(contents) + text_crc_trailer(contents));
  }

  RunResult run_program(const std::vector<std::string>& argv, int stdin_fd = -1) {
    return lumo::testing::run_process(argv, dir_, stdin_fd);
  }

  // The arguments are taken by value because the program's path is inserted in front of them.
  RunResult checkhdx(std::vector<std::string> args, int stdin_fd = -1) {
    args.insert(args.begin(), CHECKHDX_BINARY);
    return run_program(args, stdin_fd);
  }

  // The shell's own splitting and wildcard expansion in front of checkhdx.
  RunResult through_shell(const std::string& arguments) {
    // The word after the script becomes $0, so the program's path needs no quoting inside the
    // script. With exec the shell is replaced by checkhdx, and the status received is the
    // program's own.
    return run_program({"/bin/sh", "-c", "exec \"$0\" " + arguments, CHECKHDX_BINARY});
  }

  fs::path dir_;
};

// The distribution files of the cases below.
class CheckhdxVerdicts : public CheckhdxRun {
 protected:
  void SetUp() override {
    CheckhdxRun::SetUp();
    write_stamped("A.EXE", "123456789");
    // The trailer is made for "abc" and then the contents become "axc", so a well-formed trailer
    // disagrees with the data.
    std::string damaged = "abc" + text_crc_trailer("abc");
    damaged[1] = 'x';
    write("C.DAT", damaged);
    // Ten bytes cannot hold a 14-byte trailer, which gives the TRUNCATED verdict and not the
    // invalid one.
    write("TEN.DAT", "0123456789");
    write("ZEROS.DAT", std::string(40, 'z') + std::string(14, '\0'));
    write("EMPTY.DAT", std::string(text_crc_trailer("")));
    std::string bad_inverse = "abc" + text_crc_trailer("abc");
    // One bit flipped in the trailer, 12 bytes past the 3 bytes of contents. The contents are
    // untouched, so only the trailer's own consistency can reveal it.
    bad_inverse[3 + 12] ^= 0x01;
    write("BADINV.DAT", bad_inverse);
    std::string cut = "123456789" + text_crc_trailer("123456789");
    // Of 9 + 14 = 23 bytes 22 remain, so the last 14 now begin with the "9" of the contents and
    // every trailer byte is read one place off.
    cut.pop_back();
    write("CUT.DAT", cut);
    write_stamped("verylongname.dat", "long names are not cut");
    fs::create_directory(dir_ / "SUBDIR");
  }
};

// One run of the program: its arguments, the exact standard output and the exit status. The title
// only labels a failing check.
struct VerdictCase {
  const char* title;
  std::vector<std::string> args;
  std::string out;
  int status;
};

// The status is that of the last file that failed: 2 for not found, 3 for a short file or bad
// trailer, 4 for changed contents. A later success does not clear it, but a later failure replaces
// it even with a lower number, as changed then missing gives 2. Names are padded to 12 characters
// and longer ones are printed whole. BB3D is the CRC of "123456789", the contents of A.EXE.
TEST_F(CheckhdxVerdicts, LinesAndExitStatus) {
  const std::string usage = "Usage: checkhdx filename [filename...]\n";
  const VerdictCase cases[] = {
      {"intact then missing", {"A.EXE", "B.DAT"}, "A.EXE       : Verified.\nB.DAT       : file NOT FOUND.\n", 2},
      {"missing then intact", {"B.DAT", "A.EXE"}, "B.DAT       : file NOT FOUND.\nA.EXE       : Verified.\n", 2},
      {"missing then changed",
       {"B.DAT", "C.DAT"},
       "B.DAT       : file NOT FOUND.\nC.DAT       : file contents are INCORRECT.\n",
       4},
      {"changed then missing",
       {"C.DAT", "B.DAT"},
       "C.DAT       : file contents are INCORRECT.\nB.DAT       : file NOT FOUND.\n",
       2},
      {"a later success keeps the failure",
       {"TEN.DAT", "A.EXE"},
       "TEN.DAT     : file is TRUNCATED or MISSING.\nA.EXE       : Verified.\n",
       3},
      {"all-zero trailer", {"ZEROS.DAT"}, "ZEROS.DAT   : MISSING or INVALID file verification data.\n", 3},
      {"inverse byte wrong", {"BADINV.DAT"}, "BADINV.DAT  : MISSING or INVALID file verification data.\n", 3},
      {"cut by one byte", {"CUT.DAT"}, "CUT.DAT     : MISSING or INVALID file verification data.\n", 3},
      {"only a trailer", {"EMPTY.DAT"}, "EMPTY.DAT   : Verified.\n", 0},
      {"long name not cut", {"verylongname.dat"}, "verylongname.dat: Verified.\n", 0},
      {"directory", {"SUBDIR"}, "SUBDIR      : file NOT FOUND.\n", 2},
      {"pattern taken as a name", {"*.EXE"}, "*.EXE       : file NOT FOUND.\n", 2},
      {"debug: CRC line only when contents were read",
       {"-debug", "ZEROS.DAT", "A.EXE"},
       "ZEROS.DAT   : MISSING or INVALID file verification data.\n"
       "A.EXE          BB3D\nA.EXE       : Verified.\n",
       3},
      {"debug line on a changed file too",
       {"-debug", "C.DAT"},
       "C.DAT          " +
           [] {
             char line[8];
             const std::string_view text = "axc";
             // The expected value is computed from the changed contents "axc", because the debug
             // line shows the CRC found in the file, not the one stored in its trailer. Four hex
             // digits hold any 16-bit CRC.
             std::snprintf(line, sizeof line, "%04X",
                           crc16_compute(CrcPath::slice16, 0, {reinterpret_cast<const std::uint8_t*>(text.data()), 3}));
             return std::string(line);
           }() +
           "\nC.DAT       : file contents are INCORRECT.\n",
       4},
      {"options repeat in any order",
       {"-debug", "-debug", "A.EXE"},
       "A.EXE          BB3D\nA.EXE       : Verified.\n",
       0},
      {"option after a name is a name",
       {"A.EXE", "-debug"},
       "A.EXE       : Verified.\n-debug      : file NOT FOUND.\n",
       2},
  };
  for (const auto& c : cases) {
    const RunResult run = checkhdx(c.args);
    EXPECT_EQ(run.out, c.out) << c.title;
    EXPECT_EQ(run.err, "") << c.title;
    EXPECT_EQ(run.status, c.status) << c.title;
  }
  // Without a file name, even after an option, the usage text goes to standard error and the
  // status is still 0.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-debug"}}) {
    const RunResult run = checkhdx(args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, usage);
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(CheckhdxVerdicts, ShellExpandsPatternsAndQuotesKeepThem) {
  write_stamped("B.EXE", "second program");
  // The shell puts both names on the command line in sorted order; checkhdx itself sees no
  // pattern.
  RunResult run = through_shell("*.EXE");
  EXPECT_EQ(run.out, "A.EXE       : Verified.\nB.EXE       : Verified.\n");
  EXPECT_EQ(run.status, 0);
  // Inside single quotes the asterisk reaches the program, which looks for a file of that very
  // name.
  run = through_shell("'*.EXE'");
  EXPECT_EQ(run.out, "*.EXE       : file NOT FOUND.\n");
  EXPECT_EQ(run.status, 2);
  run = through_shell("\"$PWD\"/*.EXE");
  // Only the start of the output is compared: the expanded argument carries the full path of the
  // folder, and the first match is A.EXE.
  EXPECT_EQ(run.out.find((dir_ / "A.EXE").string()), 0U) << run.out;
}

TEST_F(CheckhdxVerdicts, TimeIsReportedLastOnStandardError) {
  RunResult run = checkhdx({"-time", "A.EXE"});
  EXPECT_EQ(run.out, "A.EXE       : Verified.\n");
  EXPECT_TRUE(is_time_report(run.err)) << run.err;
  EXPECT_EQ(run.status, 0);
  run = checkhdx({"-time"});
  const std::string usage = "Usage: checkhdx filename [filename...]\n";
  // This has to be an ASSERT, since substr below throws if the output is shorter than the usage
  // text.
  ASSERT_EQ(run.err.substr(0, usage.size()), usage);
  EXPECT_TRUE(is_time_report(run.err.substr(usage.size()))) << run.err;
  EXPECT_EQ(run.status, 0);
  // The helper is tested too: a missing line feed at either end, one or three decimals, or no
  // whole seconds must be refused, or the checks above would prove little.
  for (std::string_view wrong :
       {"\n0.27 seconds", "0.27 seconds\n", "\n0.2 seconds\n", "\n.27 seconds\n", "\n1.234 seconds\n"})
    EXPECT_FALSE(is_time_report(wrong)) << wrong;
  EXPECT_TRUE(is_time_report("\n12.34 seconds\n"));
}

// A file of the kernel's that is a regular file but cannot be positioned
// at its end: the program stops there, naming it.
TEST_F(CheckhdxVerdicts, SeekFailureStopsAtOnceWithStatusOne) {
  const std::string unseekable = "/proc/version";
  const int fd = ::open(unseekable.c_str(), O_RDONLY);
  // The test tries the same positioning itself, so it runs only where the kernel refuses it and is
  // skipped elsewhere.
  const bool fails = fd >= 0 && ::lseek(fd, 0, SEEK_END) < 0;
  // Saved at once, because close may change errno, and the text of this error is expected in the
  // program's message.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!fails) GTEST_SKIP() << unseekable << " can be positioned at its end here";
  // The intact file is given on both sides: one Verified line in the output shows that the run
  // ended at the failure and the third argument was not checked.
  const RunResult run = checkhdx({"A.EXE", unseekable, "A.EXE"});
  EXPECT_EQ(run.out, "A.EXE       : Verified.\n");
  EXPECT_EQ(run.err, "ERROR seeking file!\ncheckhdx: " + unseekable + ": " + std::strerror(error) + "\n");
  EXPECT_EQ(run.status, 1);
}

// What is not a regular file is never read and never waited for: a FIFO
// nobody writes, a pipe, a device node of the test's own; each gets its
// verdict line and the files after it are checked.
TEST_F(CheckhdxVerdicts, WhatIsNotARegularFileHasItsOwnVerdict) {
  // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a program
  // that opened it that way would hang here.
  ASSERT_EQ(::mkfifo((dir_ / "FIFO").c_str(), 0644), 0);
  // The link target is relative and is resolved from the folder the link lies in. The verdict has
  // to follow the link to what it points to.
  fs::create_symlink("FIFO", dir_ / "TOFIFO");
  std::vector<std::string> names = {"FIFO", "TOFIFO", "/dev/stdin"};
  if (::mknod((dir_ / "DEVICE").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    names.push_back("DEVICE");
  else
    std::cout << "device node not tried: mknod needs root (" << std::strerror(errno) << ")\n";
  int fds[2];
  // The write end stays open until the loop is over; if it were closed, a read would see the end
  // of input at once instead of waiting, and the check for hanging would show nothing.
  ASSERT_EQ(::pipe(fds), 0);  // standard input: a pipe that is never written
  for (const auto& name : names) {
    char line[64];
    std::snprintf(line, sizeof line, "%-12s: file is NOT a regular file.\n", name.c_str());
    // C.DAT and A.EXE come after the special file to show that the run goes on. The changed C.DAT
    // is the last failure, so the status is 4.
    const RunResult run = checkhdx({"A.EXE", name, "C.DAT", "A.EXE"}, fds[0]);
    EXPECT_FALSE(run.hung) << name;
    EXPECT_EQ(run.out, "A.EXE       : Verified.\n" + std::string(line) +
                           "C.DAT       : file contents are INCORRECT.\nA.EXE       : Verified.\n")
        << name;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_EQ(run.status, 4) << name;
    // Followed only by an intact file, the special file's own status, 3, is what remains.
    EXPECT_EQ(checkhdx({name, "A.EXE"}, fds[0]).status, 3) << name;
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// A sysfs attribute claims a size of a page but holds a few bytes: its last
// 14 bytes by that size cannot be read.
TEST_F(CheckhdxRun, ShortReadOfTheTrailerIsReported) {
  std::string name;
  for (const char* candidate :
       {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state", "/sys/kernel/uevent_seqnum"}) {
    std::error_code error;
    // The trailer would start at 4096 - 14 = 4082, so the real contents must end before that for
    // the read to come back empty. If the size cannot be read, file_size returns a value other
    // than 4096 and the candidate is passed over without being opened.
    if (fs::file_size(candidate, error) == 4096 && !error && slurp(candidate).size() < 4096 - 14) {
      name = candidate;
      break;
    }
  }
  if (name.empty()) GTEST_SKIP() << "no sysfs attribute to read";
  const RunResult run = checkhdx({name});
  // The candidate paths are longer than 12 characters, so no padding stands before the colon.
  EXPECT_EQ(run.out, name + ": ERROR reading file verification data.\n");
  EXPECT_EQ(run.status, 3);
}

// A file of a few hundred megabytes, read through many blocks, verified; then
// one byte in its middle changed.
TEST_F(CheckhdxRun, LargeFileVerifiesAndFailsAfterOneChangedByte) {
  constexpr std::size_t kBlock = 1 << 20;
  // 300 blocks of 1 MiB make 314,572,800 bytes before the trailer.
  constexpr std::size_t kBlocks = 300;
  std::vector<std::uint8_t> block(kBlock);
  // The fixed seed gives the same file on every run, so a failure can be repeated.
  std::mt19937_64 random(99);
  for (auto& b : block) b = static_cast<std::uint8_t>(random());
  const fs::path path = dir_ / "BIG.DAT";
  std::uint16_t crc = 0;
  {
    std::ofstream file(path, std::ios::binary);
    for (std::size_t i = 0; i < kBlocks; ++i) {
      // The index grows with i, so each block differs from the one before in one byte, without
      // drawing 300 MiB of random numbers.
      block[i % kBlock] ^= 0x5A;  // no two blocks alike
      // Each block's CRC starts from the result of the last, so the final value is the CRC of the
      // whole contents though only one block is in memory.
      crc = crc16_compute(best_path(), crc, block);
      file.write(reinterpret_cast<const char*>(block.data()), kBlock);
    }
    const Trailer trailer = make_trailer(crc);
    // The stream closes at the end of this scope, which writes out what it still buffers before
    // the program reads the file.
    file.write(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  }
  RunResult run = checkhdx({"BIG.DAT"});
  EXPECT_EQ(run.out, "BIG.DAT     : Verified.\n");
  EXPECT_EQ(run.status, 0);

  {
    // Opening for both input and output keeps the existing contents; output alone would empty the
    // file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Offset 157,286,400 + 12,345 is byte 12,345 of block 150, well away from the trailer.
    file.seekp(static_cast<std::streamoff>(kBlocks * kBlock / 2 + 12345));
    // The test needs the byte here to differ from 7F beforehand, which the fixed seed settles
    // alike for every run. A 16-bit CRC detects any change confined to a single byte, so the
    // verdict does not depend on luck.
    file.put('\x7F');
  }
  run = checkhdx({"BIG.DAT"});
  EXPECT_EQ(run.out, "BIG.DAT     : file contents are INCORRECT.\n");
  EXPECT_EQ(run.status, 4);
}

}  // namespace
}  // namespace checkhdx
