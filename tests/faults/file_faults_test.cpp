// The fault plan of the headless backend: which operation fails, with what,
// and how much of a write gets through.
#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace lumo {
namespace {

using Op = FileFaults::Op;

// The count starts at fail_nth, so the read made before it does not use up a turn. Of the four
// reads in the loop the second gets EIO, and the two after it succeed because the fault is spent.
TEST(FileFaults, TheNthOperationFromNowFailsOnceWithItsError) {
  FileFaults faults;
  EXPECT_EQ(faults.before_read(), 0);
  faults.fail_nth(Op::read, 2, EIO);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(faults.before_read());
  EXPECT_EQ(got, (std::vector<int>{0, EIO, 0, 0}));
  EXPECT_EQ(faults.before_open(), 0) << "a read fault is no open fault";
  // The total does count the earlier read: 1 before the plan and 4 in the loop, the failed one
  // included. The open is counted apart.
  EXPECT_EQ(faults.operations(Op::read), 5);
}

TEST(FileFaults, AFailedWriteTakesNothing) {
  FileFaults faults;
  faults.fail_nth(Op::write, 1, EIO);
  // 99 is neither result, so a before_write that left taken alone would be noticed.
  std::size_t taken = 99;
  EXPECT_EQ(faults.before_write(10, taken), EIO);
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(faults.before_write(10, taken), 0);
  EXPECT_EQ(taken, 10u);
}

TEST(FileFaults, AFullDiskTakesWhatIsLeftThenNothing) {
  FileFaults faults;
  faults.disk_full_after(10);
  struct Step {
    std::size_t size, taken;
    int error;
  };
  // Of 10 bytes the first step uses 6 and leaves 4. The second asks for 6, gets those 4 and ENOSPC
  // together, and the third finds 0 left.
  for (const Step& step : {Step{6, 6, 0}, Step{6, 4, ENOSPC}, Step{1, 0, ENOSPC}}) {
    std::size_t taken = 99;
    EXPECT_EQ(faults.before_write(step.size, taken), step.error) << step.size;
    EXPECT_EQ(taken, step.taken) << step.size;
  }
}

TEST(FileFaults, TheSpoolerStopsOnlyPrintDeviceWrites) {
  FileFaults faults;
  faults.spooler_stops_after(5);
  std::size_t taken = 0;
  EXPECT_EQ(faults.before_write(20, taken), 0) << "a file written whole is no print device";
  // The 20 bytes above must not use up the spooler's 5: here 3 go through, then 2 of the next 3
  // along with EPIPE.
  EXPECT_EQ(faults.before_device_write(3, taken), 0);
  EXPECT_EQ(faults.before_device_write(3, taken), EPIPE);
  EXPECT_EQ(taken, 2u);
}

TEST(FileFaults, ClearEndsEveryFault) {
  FileFaults faults;
  faults.fail_nth(Op::open, 1, EACCES);
  // Both faults are due at the very next open and write, so the calls below would fail if clear
  // left either in place.
  faults.disk_full_after(0);
  faults.clear();
  std::size_t taken = 0;
  EXPECT_EQ(faults.before_open(), 0);
  EXPECT_EQ(faults.before_write(4, taken), 0);
  EXPECT_EQ(taken, 4u);
}

}  // namespace
}  // namespace lumo
