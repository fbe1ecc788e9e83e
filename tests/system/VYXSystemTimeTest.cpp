/*
 * Checks the time functions, the process id and the atomic increment. The clock tests run on a
 * virtual clock that moves only when it is advanced or slept on, so elapsed times can be compared
 * exactly.
 */
#include "system/VYXSystemTime.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/sync.h"
#include "system/VYXAtomic.h"
#include "system/VYXProcess.h"

namespace {

// 25 ticks at 10 per second are 2.5 s, or 2500000 microseconds. A frequency of 0 gives 0, and a
// result too large for 64 bits stays at the maximum instead of wrapping.
TEST(CounterToMicroseconds, Arithmetic) {
  struct Case {
    std::int64_t counter;
    std::int64_t frequency;
    std::uint64_t microseconds;
  };
  const Case cases[] = {
      {3579545, 3579545, 1000000},
      {0, 3579545, 0},
      {1, 3, 333333},
      {25, 10, 2500000},
      {123, 0, 0},
      {INT64_MAX, 1, UINT64_MAX},  // beyond 2^64 microseconds: saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CounterToMicroseconds(c.counter, c.frequency), c.microseconds)
        << c.counter << " / " << c.frequency;
  }
}

TEST(SystemTime, ReadsTheVirtualClock) {
  // On a real clock the exact differences below would not hold, so the test stops here.
  ASSERT_TRUE(plat::clock::IsVirtual());
  EXPECT_EQ(GetSystemFrequency(), plat::clock::kVirtualFrequency);
  EXPECT_EQ(GetSystemFrequency(), plat::clock::kVirtualFrequency);  // the kept value

  // Only differences are checked, since earlier tests may have moved the clock.
  const std::int64_t counter = GetSystemCounter();
  const std::uint64_t microseconds = GetSystemMicroseconds();
  const std::uint32_t milliseconds = GetSystemMilliseconds();
  plat::clock::AdvanceMilliseconds(1500);
  EXPECT_EQ(GetSystemCounter() - counter, 1500 * plat::clock::kVirtualFrequency / 1000);
  EXPECT_EQ(GetSystemMicroseconds() - microseconds, 1500000u);
  EXPECT_EQ(GetSystemMilliseconds() - milliseconds, 1500u);
}

TEST(SystemTime, SleepAdvancesTheClock) {
  const std::int64_t before = plat::clock::NowTicks();
  // A negative time returns without moving the clock.
  SleepMilliseconds(-5);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  SleepMilliseconds(20);
  EXPECT_EQ(plat::clock::NowTicks() - before, 20 * plat::clock::kVirtualFrequency / 1000);
}

TEST(VYXProcess, GetPid) {
  EXPECT_EQ(VYXProcess::GetPid(), plat::GetCurrentProcessId());
  EXPECT_NE(VYXProcess::GetPid(), 0u);
}

TEST(AtomicIncrement, ReturnsTheNewValueAndWraps) {
  std::uint32_t value = 41;
  EXPECT_EQ(AtomicIncrement(&value), 42u);
  EXPECT_EQ(value, 42u);
  // The largest value wraps to 0, and that 0 is returned.
  value = 0xFFFFFFFFu;
  EXPECT_EQ(AtomicIncrement(&value), 0u);
}

}  // namespace
