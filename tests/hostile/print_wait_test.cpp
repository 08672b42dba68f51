// Print devices that never hold the reader up: a FIFO that nobody reads
// does not open, and a device, FIFO or spooler that stops taking bytes is
// waited for only until the stop check says so or the wait's limit passes;
// after that the job sends nothing more and its end waits for nothing.
// FIFOs and pseudo terminals are made by the test; the spooler is a
// stand-in first on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/printer/fd_device.h"
#include "platform/printer/print_device.h"
#include "tests/print/stand_in_spooler.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// More than any pipe or terminal holds.
const std::string kBigJob(4 << 20, 'x');

// A stop check that answers yes on its n-th question.
DeviceWait stop_after(int questions) {
  auto asked = std::make_shared<int>(0);
  return {.stop = [asked, questions] { return ++*asked >= questions; }, .limit = 1h};
}

bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST(PrintWait, FifoThatNobodyReadsDoesNotOpen) {
  print_test::TempFolder dir(true);
  ASSERT_EQ(::mkfifo("rdgfifo", 0644), 0);
  EXPECT_FALSE(open_print_device("rdgfifo"));
  fs::create_symlink("rdgfifo", "rdglink");
  EXPECT_FALSE(open_print_device("rdglink"));
  EXPECT_EQ(fs::status("rdgfifo").type(), fs::file_type::fifo) << "it stays a FIFO";
}

// A FIFO whose reader never reads: the pipe takes what it holds, then the
// write waits; the stop check ends it, and the job sends nothing more.
TEST(PrintWait, FifoThatStopsTakingBytesIsLeftAtTheStopCheck) {
  print_test::TempFolder dir(true);
  ASSERT_EQ(::mkfifo("rdgfifo", 0644), 0);
  const int reader = ::open("rdgfifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto device = open_print_device("rdgfifo");
  ASSERT_TRUE(device);
  device->set_wait(stop_after(3));
  EXPECT_FALSE(device->write(bytes_of(kBigJob)));
  EXPECT_EQ(device->failure(), DeviceFailure::stopped);
  EXPECT_FALSE(device->write(bytes_of("the closing steps")));
  EXPECT_FALSE(device->close());
  ::close(reader);
}

// The limit: a device that takes no byte of the job is not ready; one that
// took some and then stopped is an error.
TEST(PrintWait, DeviceThatTakesNothingUntilTheLimitIsNotReady) {
  print_test::TempFolder dir(true);
  ASSERT_EQ(::mkfifo("rdgfifo", 0644), 0);
  const int reader = ::open("rdgfifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int filler = ::open("rdgfifo", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  while (::write(filler, kBigJob.data(), kBigJob.size()) > 0) {
  }
  struct Case {
    const char* what;
    bool full;  // the pipe is full before the job
    DeviceFailure failure;
  };
  for (const Case& c : {Case{"full before the job", true, DeviceFailure::never_ready},
                        Case{"filled by the job", false, DeviceFailure::error}}) {
    SCOPED_TRACE(c.what);
    if (!c.full) {
      std::string drain(1 << 16, '\0');
      while (::read(reader, drain.data(), drain.size()) > 0) {
      }
    }
    auto device = open_print_device("rdgfifo");
    ASSERT_TRUE(device);
    device->set_wait({.stop = {}, .limit = 300ms});
    EXPECT_FALSE(device->write(bytes_of(kBigJob)));
    EXPECT_EQ(device->failure(), c.failure);
    EXPECT_FALSE(device->close());
  }
  ::close(filler);
  ::close(reader);
}

// A serial line whose other end reads nothing (a pseudo terminal): the
// stop check ends the write, and the end of the job neither waits for the
// bytes still queued nor leaves the line's modes changed.
TEST(PrintWait, SerialLineThatStopsTakingBytesEndsWithoutWaiting) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string line = ::ptsname(master);
  const int keep_open = ::open(line.c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  ASSERT_EQ(::tcgetattr(keep_open, &before), 0);
  auto device = open_serial_target(line);
  ASSERT_TRUE(device);
  device->set_wait(stop_after(3));
  EXPECT_FALSE(device->write(bytes_of(kBigJob)));
  EXPECT_EQ(device->failure(), DeviceFailure::stopped);
  EXPECT_FALSE(device->close());
  termios after{};
  ASSERT_EQ(::tcgetattr(keep_open, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  ::close(keep_open);
  ::close(master);
}

// A spooler that stops reading: the write ends at the stop check, and the
// end of the job ends the spooler instead of waiting for it.
TEST(PrintWait, SpoolerThatStopsReadingIsEndedAtTheStop) {
  print_test::StandInSpooler lp("echo $$ > \"$RECORD/received\"\nexec sleep 600\n");
  auto device = open_print_device("prn");
  ASSERT_TRUE(device);
  device->set_wait(stop_after(3));
  EXPECT_FALSE(device->write(bytes_of(kBigJob)));
  EXPECT_EQ(device->failure(), DeviceFailure::stopped);
  EXPECT_FALSE(device->write(bytes_of("job end")));
  const pid_t pid = std::stoi(lp.received());
  EXPECT_FALSE(device->close());
  EXPECT_FALSE(process_alive(pid)) << "the spooler is ended";
}

// A spooler that reads the whole job but never ends: its end is waited
// for until the stop check says so, then it is ended.
TEST(PrintWait, SpoolerThatNeverEndsIsEndedAtTheStop) {
  print_test::StandInSpooler lp("echo $$ > \"$RECORD/received\"\ncat > /dev/null\nexec sleep 600\n");
  auto device = open_print_device("prn");
  ASSERT_TRUE(device);
  device->set_wait(stop_after(20));
  EXPECT_TRUE(device->write(bytes_of("a short job\r\n")));
  EXPECT_FALSE(device->close());
  EXPECT_EQ(device->failure(), DeviceFailure::stopped);
  EXPECT_FALSE(process_alive(std::stoi(lp.received())));
}

}  // namespace
}  // namespace lumo
