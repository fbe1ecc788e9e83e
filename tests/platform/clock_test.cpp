/*
 * Exercises the shared clock in virtual mode, where sleeps and timed waits move time forward
 * themselves, halt at scheduled wakes and call the registered listeners there. The clock is
 * global, so tests that measure time compare with a reading taken at their start, and they take
 * back their listeners. The last test switches to real time and back again.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sync.h"

namespace {

using plat::clock::kTicksPerMillisecond;

constexpr std::int64_t Ms(std::int64_t milliseconds) { return milliseconds * kTicksPerMillisecond; }

// Records the times at which it is called.
struct Recorder {
  std::vector<std::int64_t> calls;
  // The clock takes a plain function and a pointer, so the object comes back as self and has to be
  // cast.
  static void Listen(void* self, std::int64_t now) { static_cast<Recorder*>(self)->calls.push_back(now); }
};

// Registers a recorder for the length of a test.
class ListeningTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::clock::AddTimeListener(&Recorder::Listen, &recorder_); }
  // Removal needs the same function and pointer as the registration. TearDown also runs after a
  // failed assertion, so the clock does not keep a pointer to a destroyed recorder.
  void TearDown() override { plat::clock::RemoveTimeListener(&Recorder::Listen, &recorder_); }
  Recorder recorder_;
};

TEST(VirtualClock, StartsVirtualInTestBuilds) {
  EXPECT_TRUE(plat::clock::StartsVirtual());
  EXPECT_TRUE(plat::clock::IsVirtual());
}

TEST(VirtualClock, SleepOfOneSecondReturnsAtOnceWithEveryReadingOneSecondLater) {
  plat::LARGE_INTEGER counter_before{};
  plat::LARGE_INTEGER frequency{};
  ASSERT_TRUE(plat::QueryPerformanceCounter(&counter_before));
  ASSERT_TRUE(plat::QueryPerformanceFrequency(&frequency));
  const std::int64_t ticks_before = plat::clock::NowTicks();
  const plat::DWORD time_before = plat::timeGetTime();
  const plat::DWORD tick_count_before = plat::GetTickCount();

  plat::Sleep(1000);

  plat::LARGE_INTEGER counter_after{};
  ASSERT_TRUE(plat::QueryPerformanceCounter(&counter_after));
  EXPECT_EQ(frequency.QuadPart, plat::clock::kVirtualFrequency);
  EXPECT_EQ(plat::clock::NowTicks() - ticks_before, Ms(1000));
  EXPECT_EQ(counter_after.QuadPart - counter_before.QuadPart, plat::clock::kVirtualFrequency);
  // Unsigned subtraction gives 1000 even if the millisecond count wraps past its 32-bit limit in
  // between.
  EXPECT_EQ(plat::timeGetTime() - time_before, 1000u);
  EXPECT_EQ(plat::GetTickCount() - tick_count_before, 1000u);
}

TEST(VirtualClock, SleepZeroAndNonPositiveAdvancesLeaveTimeAlone) {
  const std::int64_t before = plat::clock::NowTicks();
  plat::Sleep(0);
  plat::clock::Advance(0);
  plat::clock::Advance(-Ms(5));
  EXPECT_EQ(plat::clock::NowTicks(), before);
}

TEST(VirtualClock, NullArgumentsAreRefused) {
  // Clears the error first, so the code checked below must come from the refused call.
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_FALSE(plat::QueryPerformanceCounter(nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(plat::QueryPerformanceFrequency(nullptr));
}

TEST_F(ListeningTest, SleepStopsAtEveryScheduledWakeOnItsWay) {
  const std::int64_t start = plat::clock::NowTicks();
  plat::clock::ScheduleWake(start + Ms(700));
  plat::clock::ScheduleWake(start + Ms(300));
  plat::clock::ScheduleWake(start + Ms(300));  // a duplicate stops once
  plat::clock::ScheduleWake(start + Ms(1500));  // beyond the sleep: kept for later
  plat::clock::ScheduleWake(start);  // not in the future: no effect

  plat::Sleep(1000);
  // The wakes were scheduled out of order but are reached in time order. The end of the sleep
  // calls the listener too, though no wake was set there.
  EXPECT_EQ(recorder_.calls, (std::vector<std::int64_t>{start + Ms(300), start + Ms(700), start + Ms(1000)}));

  recorder_.calls.clear();
  plat::clock::AdvanceMilliseconds(1000);
  // This advance runs from 1000 to 2000 ms, so the wake kept from before falls at its middle.
  EXPECT_EQ(recorder_.calls, (std::vector<std::int64_t>{start + Ms(1500), start + Ms(2000)}));
}

TEST_F(ListeningTest, CancelledWakeIsPassedWithoutAStop) {
  const std::int64_t start = plat::clock::NowTicks();
  plat::clock::ScheduleWake(start + Ms(10));
  plat::clock::ScheduleWake(start + Ms(20));
  plat::clock::CancelWake(start + Ms(10));
  plat::clock::CancelWake(start + Ms(15));  // none there: no effect
  plat::Sleep(30);
  EXPECT_EQ(recorder_.calls, (std::vector<std::int64_t>{start + Ms(20), start + Ms(30)}));
}

TEST_F(ListeningTest, RemovedListenerIsNotCalled) {
  Recorder other;
  plat::clock::AddTimeListener(&Recorder::Listen, &other);
  // Both recorders share one function; the pointer alone decides which is removed, and recorder_
  // still gets its call.
  plat::clock::RemoveTimeListener(&Recorder::Listen, &other);
  plat::Sleep(5);
  EXPECT_TRUE(other.calls.empty());
  EXPECT_EQ(recorder_.calls.size(), 1u);
}

// A listener that removes another one (as a simulated board closing its neighbour would).
struct Remover {
  Recorder* victim;
  static void Listen(void* self, std::int64_t) {
    plat::clock::RemoveTimeListener(&Recorder::Listen, static_cast<Remover*>(self)->victim);
  }
};

TEST(VirtualClock, ListenerRemovedDuringAStepIsNotCalledInIt) {
  Recorder victim;
  Remover remover{&victim};
  // Registered ahead of the victim, so that it is expected to run first and remove the victim
  // while the same step is still under way.
  plat::clock::AddTimeListener(&Remover::Listen, &remover);
  plat::clock::AddTimeListener(&Recorder::Listen, &victim);
  plat::Sleep(1);
  plat::clock::RemoveTimeListener(&Remover::Listen, &remover);
  EXPECT_TRUE(victim.calls.empty());
}

// A simulated device: at its wake it signals an event and schedules its next wake.
struct Ticker {
  plat::HANDLE event;
  std::int64_t period;
  std::int64_t next;
  int signals = 0;
  static void Listen(void* self, std::int64_t now) {
    auto* ticker = static_cast<Ticker*>(self);
    // Listeners are called at every stop, including a wait's own deadline, so a stop before the
    // due time must be ignored.
    if (now < ticker->next) return;
    ++ticker->signals;
    plat::SetEvent(ticker->event);
    // Counts on from the planned time rather than from now, so the signals keep to 40, 80 and 120
    // ms after the start.
    ticker->next += ticker->period;
    plat::clock::ScheduleWake(ticker->next);
  }
};

TEST(VirtualClock, TimedWaitEndsAtTheWakeWhoseListenerSignalsIt) {
  // An auto-reset event, not signalled at first: each successful wait resets it, so the second
  // wait has to last until the next signal.
  const plat::HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::int64_t start = plat::clock::NowTicks();
  Ticker ticker{event, Ms(40), start + Ms(40)};
  // The test sets the first wake itself; the listener schedules the later ones.
  plat::clock::ScheduleWake(ticker.next);
  plat::clock::AddTimeListener(&Ticker::Listen, &ticker);

  EXPECT_EQ(plat::WaitForSingleObject(event, 1000), plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::NowTicks(), start + Ms(40));
  EXPECT_EQ(plat::WaitForSingleObject(event, 1000), plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::NowTicks(), start + Ms(80));
  // Too short a time-out: the wait gives up at its deadline, before the next signal.
  EXPECT_EQ(plat::WaitForSingleObject(event, 30), plat::WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::NowTicks(), start + Ms(110));
  // The third wait ended at 110 ms, and the third signal is due at 120.
  EXPECT_EQ(ticker.signals, 2);

  plat::clock::RemoveTimeListener(&Ticker::Listen, &ticker);
  // The wake at 120 ms is still pending and would add a stop to a later test's sleep.
  plat::clock::CancelWake(ticker.next);
  plat::CloseHandle(event);
}

TEST(RealClock, ReadsTheOperatingSystemsClockAndLeavesVirtualTimeAlone) {
  const std::int64_t virtual_before = plat::clock::NowTicks();
  plat::clock::SetVirtual(false);
  plat::LARGE_INTEGER frequency{};
  plat::LARGE_INTEGER first{};
  plat::LARGE_INTEGER second{};
  EXPECT_TRUE(plat::QueryPerformanceFrequency(&frequency));
  EXPECT_TRUE(plat::QueryPerformanceCounter(&first));
  plat::Sleep(1);
  plat::clock::Advance(Ms(1000));  // no effect in real mode
  EXPECT_TRUE(plat::QueryPerformanceCounter(&second));
  // The mode is shared by the whole program, so it is restored before the virtual reading below
  // and for the tests that follow.
  plat::clock::SetVirtual(true);

  EXPECT_GT(frequency.QuadPart, 0);
  EXPECT_GT(second.QuadPart, first.QuadPart);
  EXPECT_EQ(plat::clock::NowTicks(), virtual_before);
}

}  // namespace
