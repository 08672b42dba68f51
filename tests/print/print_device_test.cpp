// Print targets on Linux: which names go where, files, and the spooler
// through a stand-in `lp` put first on PATH.
#include "platform/printer/print_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer/fd_device.h"
#include "tests/print/stand_in_spooler.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using print_test::read_file;
using print_test::StandInSpooler;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PrintTarget, DosDeviceNamesInAnyCaseWithColonOrExtension) {
  struct Case {
    std::string name;
    PrintTargetKind kind;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"prn", PrintTargetKind::spooler, ""},
      {"PRN", PrintTargetKind::spooler, ""},
      {"prn:", PrintTargetKind::spooler, ""},
      {"prn.txt", PrintTargetKind::spooler, ""},
      {"Lpt1", PrintTargetKind::spooler, ""},
      {"LPT2:", PrintTargetKind::spooler, ""},
      {"lpt3.dat", PrintTargetKind::spooler, ""},
      {"aux", PrintTargetKind::serial, "/dev/ttyS0"},
      {"COM1:", PrintTargetKind::serial, "/dev/ttyS0"},
      {"com2", PrintTargetKind::serial, "/dev/ttyS1"},
      {"lpt4", PrintTargetKind::file, "lpt4"},
      {"prnout", PrintTargetKind::file, "prnout"},
      {"rdg.txt", PrintTargetKind::file, "rdg.txt"},
      {"lpt1x.txt", PrintTargetKind::file, "lpt1x.txt"},
      {"prn:x", PrintTargetKind::file, "prn:x"},
      {"com10", PrintTargetKind::file, "com10"},
  };
  for (const auto& c : cases) {
    const PrintTarget target = print_target_of(c.name);
    EXPECT_EQ(target.kind, c.kind) << c.name;
    EXPECT_EQ(target.path, c.path) << c.name;
  }
}

TEST(PrintDevice, FileIsCreatedOrTruncatedAndGetsEveryByte) {
  print_test::TempFolder dir(true);
  dir.write("rdgout", "old contents that must go away");
  auto device = open_print_device("rdgout");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->kind(), PrintTargetKind::file);
  const std::string all_bytes = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s;
  }();
  EXPECT_TRUE(device->write(bytes_of(all_bytes)));
  EXPECT_TRUE(device->write(bytes_of("\r\n\x0c")));
  EXPECT_TRUE(device->close());
  EXPECT_EQ(read_file(dir.path() / "rdgout"), all_bytes + "\r\n\x0c");
}

TEST(PrintDevice, FileThatCannotBeOpenedGivesNothing) {
  print_test::TempFolder dir(true);
  fs::create_directory(dir.path() / "rdgdir");
  EXPECT_FALSE(open_print_device("rdgdir"));
  EXPECT_FALSE(open_print_device("rdg/none/deeper"));
}

TEST(PrintDevice, FullDiskIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full is a character device that refuses every write, like a full disk.
  print_test::TempFolder dir(true);
  fs::create_symlink("/dev/full", dir.path() / "rdgfull");
  auto device = open_print_device("rdgfull");
  ASSERT_TRUE(device);
  EXPECT_FALSE(device->write(bytes_of("text")));
}

TEST(PrintDevice, SerialLineSendsLineEndsUnchangedAndGetsItsModesBack) {
  // A pseudo terminal stands in for the serial port: its default output
  // processing would turn LF into CR LF.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const int keep_open = open(slave.c_str(), O_RDWR | O_NOCTTY);  // holds the modes between opens
  termios before{};
  ASSERT_EQ(tcgetattr(keep_open, &before), 0);
  ASSERT_NE(before.c_oflag & OPOST, 0u);

  auto device = open_serial_target(slave);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->kind(), PrintTargetKind::serial);
  EXPECT_TRUE(device->write(bytes_of("a\nb\r\n")));
  EXPECT_TRUE(device->close());

  std::string got;
  std::array<char, 64> buf{};
  pollfd p{master, POLLIN, 0};
  while (got.size() < 5 && poll(&p, 1, 1000) > 0) {
    const ssize_t n = read(master, buf.data(), buf.size());
    if (n <= 0) break;
    got.append(buf.data(), static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, "a\nb\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(keep_open, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(keep_open);
  close(master);
}

// A raw job asks lp for raw mode; a text job names its type so that the
// spooler formats it. Neither names a queue: lp picks $LPDEST, $PRINTER or
// its default.
TEST(PrintSpooler, JobGoesToLpThroughAPipeRawOrAsText) {
  const struct {
    SpoolMode mode;
    const char* args;
  } cases[] = {{SpoolMode::raw, "-o raw\n"}, {SpoolMode::text, "-o document-format=text/plain\n"}};
  for (const auto& c : cases) {
    StandInSpooler lp("cat > \"$RECORD/received\"\nexit 0\n");
    EXPECT_TRUE(print_spooler_reachable());
    auto device = open_print_device("LPT1:", c.mode);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->kind(), PrintTargetKind::spooler);
    const std::string job = std::string("line\r\n\x1b@\0\xff\x0c", 9);
    EXPECT_TRUE(device->write(bytes_of(job)));
    EXPECT_TRUE(device->close());
    EXPECT_EQ(lp.received(), job);
    EXPECT_EQ(lp.args(), c.args);
  }
}

TEST(PrintSpooler, MissingSpoolerCannotBeOpened) {
  StandInSpooler lp(std::nullopt);  // PATH holds only a folder without lp
  EXPECT_FALSE(print_spooler_reachable());
  EXPECT_FALSE(open_print_device("prn"));
}

TEST(PrintSpooler, RefusedJobIsReportedAtClose) {
  StandInSpooler lp("cat > /dev/null\nexit 1\n");
  auto device = open_print_device("prn");
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->write(bytes_of("text\r\n")));
  EXPECT_FALSE(device->close());
}

TEST(PrintSpooler, SpoolerThatQuitsEarlyMakesWritesFailWithoutKillingUs) {
  StandInSpooler lp("exit 0\n");
  auto device = open_print_device("prn");
  ASSERT_TRUE(device);
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  bool all_written = true;
  for (int i = 0; i < 4 && all_written; ++i) all_written = device->write(bytes_of(big));
  EXPECT_FALSE(all_written);
  device->close();
  // Still running, and no SIGPIPE left pending to strike later.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
}  // namespace lumo
