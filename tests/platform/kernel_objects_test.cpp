/*
 * Checks the Windows-style calls of the plat namespace: events, mutexes, names, handles, atomic
 * increment, environment variables and debug output. A typical test makes an object, waits on it
 * with a zero or short time-out and compares the wait result, often with the last error as well.
 * Most waits run on a virtual clock, which a timed-out wait moves forward by its time-out without
 * real delay. Where two threads must meet, events and joins order them, so the results do not
 * depend on timing.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

using plat::HANDLE;

// One starting state of an event, with the results of two waits made back to back. The second wait
// shows whether the first one used up the signal.
struct EventCase {
  const char* name;
  plat::BOOL manual_reset;
  plat::BOOL initial_state;
  plat::DWORD first_wait;
  plat::DWORD second_wait;
};

// A successful wait clears an auto-reset event, so a second wait times out; a manual-reset event
// stays signalled until ResetEvent.
TEST(Event, WaitsFollowTheResetMode) {
  const EventCase cases[] = {
      {"auto, signalled", plat::FALSE, plat::TRUE, plat::WAIT_OBJECT_0, plat::WAIT_TIMEOUT},
      {"auto, not signalled", plat::FALSE, plat::FALSE, plat::WAIT_TIMEOUT, plat::WAIT_TIMEOUT},
      {"manual, signalled", plat::TRUE, plat::TRUE, plat::WAIT_OBJECT_0, plat::WAIT_OBJECT_0},
      {"manual, not signalled", plat::TRUE, plat::FALSE, plat::WAIT_TIMEOUT, plat::WAIT_TIMEOUT},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HANDLE event = plat::CreateEventA(nullptr, c.manual_reset, c.initial_state, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), c.first_wait);
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), c.second_wait);
    EXPECT_TRUE(plat::SetEvent(event));
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);
    // For an auto-reset event the wait above has already cleared the signal, so this also shows
    // that resetting an unsignalled event succeeds.
    EXPECT_TRUE(plat::ResetEvent(event));
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
    EXPECT_TRUE(plat::CloseHandle(event));
  }
}

// A zero time-out adds nothing to the clock, and 250 ms adds exactly 250 times
// kTicksPerMillisecond. Exact equality is possible because no real time enters the count.
TEST(Event, TimedOutWaitAdvancesTheVirtualClockByItsTimeOut) {
  const HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  const std::int64_t before = plat::clock::NowTicks();
  EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  EXPECT_EQ(plat::WaitForSingleObject(event, 250), plat::WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::NowTicks(), before + 250 * plat::clock::kTicksPerMillisecond);
  plat::CloseHandle(event);
}

TEST(Event, RealModeWaitTimesOutWithoutMovingVirtualTime) {
  const HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  const std::int64_t before = plat::clock::NowTicks();
  plat::clock::SetVirtual(false);
  // The results are kept in variables and checked after the clock is virtual again, since the mode
  // is shared by the whole process and the last reading must be of virtual time.
  const plat::DWORD timed_out = plat::WaitForSingleObject(event, 1);
  plat::SetEvent(event);
  // The event is already signalled, so the 1000 ms are only an upper limit.
  const plat::DWORD signalled = plat::WaitForSingleObject(event, 1000);
  plat::clock::SetVirtual(true);
  EXPECT_EQ(timed_out, plat::WAIT_TIMEOUT);
  EXPECT_EQ(signalled, plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::NowTicks(), before);
  plat::CloseHandle(event);
}

// It makes no difference which thread comes first: an event signalled before the wait begins keeps
// its signal until a wait takes it. A wait that ends by a signal leaves the virtual clock where it
// was.
TEST(Event, InfiniteWaitBlocksUntilAnotherThreadSignals) {
  const HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  const std::int64_t before = plat::clock::NowTicks();
  std::thread signaller([event] { plat::SetEvent(event); });
  EXPECT_EQ(plat::WaitForSingleObject(event, plat::INFINITE), plat::WAIT_OBJECT_0);
  signaller.join();
  EXPECT_EQ(plat::clock::NowTicks(), before);
  plat::CloseHandle(event);
}

// Created as owned and then waited on twice, the mutex is held three times, so it takes three
// releases to free it and the fourth fails.
TEST(Mutex, IsRecursiveForItsOwner) {
  const HANDLE mutex = plat::CreateMutexA(nullptr, plat::TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(plat::WaitForSingleObject(mutex, 0), plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::WaitForSingleObject(mutex, plat::INFINITE), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  // Clears the last error so that the code read below can only come from the failing call.
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_FALSE(plat::ReleaseMutex(mutex));  // no longer held
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_OWNER);
  EXPECT_TRUE(plat::CloseHandle(mutex));
}

// Another thread takes the mutex and holds it until told to let go.
class HeldElsewhere {
 public:
  // Returns only when the other thread owns the mutex, so a test can rely on it at once. The
  // calling thread must not own the mutex itself, or both threads would wait for ever.
  explicit HeldElsewhere(HANDLE mutex)
      : mutex_(mutex),
        taken_(plat::CreateEventA(nullptr, plat::TRUE, plat::FALSE, nullptr)),
        let_go_(plat::CreateEventA(nullptr, plat::TRUE, plat::FALSE, nullptr)),
        holder_([this] {
          plat::WaitForSingleObject(mutex_, plat::INFINITE);
          plat::SetEvent(taken_);
          plat::WaitForSingleObject(let_go_, plat::INFINITE);
          plat::ReleaseMutex(mutex_);
        }) {
    // Without this wait the caller could reach the mutex before the new thread does.
    plat::WaitForSingleObject(taken_, plat::INFINITE);
  }
  // The join comes before the closes because the thread may still be using let_go_. It also means
  // that the mutex has been released by the time the scope ends.
  ~HeldElsewhere() {
    plat::SetEvent(let_go_);
    holder_.join();
    plat::CloseHandle(taken_);
    plat::CloseHandle(let_go_);
  }

 private:
  HANDLE mutex_;
  HANDLE taken_;
  HANDLE let_go_;
  // Has to be declared last: the thread starts while the members are being initialised and uses
  // the three handles above straight away.
  std::thread holder_;
};

TEST(Mutex, HeldByAnotherThreadTimesOutAndCannotBeReleasedHere) {
  const HANDLE mutex = plat::CreateMutexA(nullptr, plat::FALSE, nullptr);
  {
    HeldElsewhere held(mutex);
    const std::int64_t before = plat::clock::NowTicks();
    EXPECT_EQ(plat::WaitForSingleObject(mutex, 0), plat::WAIT_TIMEOUT);
    // A zero wait only polls, so the clock stands still; the 50 ms wait that follows moves it by
    // its full length.
    EXPECT_EQ(plat::clock::NowTicks(), before);
    EXPECT_EQ(plat::WaitForSingleObject(mutex, 50), plat::WAIT_TIMEOUT);
    EXPECT_EQ(plat::clock::NowTicks(), before + 50 * plat::clock::kTicksPerMillisecond);
    plat::SetLastError(plat::ERROR_SUCCESS);
    EXPECT_FALSE(plat::ReleaseMutex(mutex));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_OWNER);
  }
  // The holder was joined at the end of the scope, so the mutex is free and this infinite wait
  // cannot hang.
  EXPECT_EQ(plat::WaitForSingleObject(mutex, plat::INFINITE), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  plat::CloseHandle(mutex);
}

// The join makes sure that the owner has ended before the wait, so the result is certain to be the
// abandoned one. That result still hands over ownership and has to be followed by a release.
TEST(Mutex, OwnerThreadEndingAbandonsItToTheNextWaiter) {
  const HANDLE mutex = plat::CreateMutexA(nullptr, plat::FALSE, nullptr);
  std::thread([mutex] {
    plat::WaitForSingleObject(mutex, plat::INFINITE);
    plat::WaitForSingleObject(mutex, plat::INFINITE);  // held twice, released never
  }).join();
  EXPECT_EQ(plat::WaitForSingleObject(mutex, 0), plat::WAIT_ABANDONED);
  // The waiter owns it now, once.
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  // The two holds of the ended thread are not passed on; the new owner starts with a count of one.
  EXPECT_FALSE(plat::ReleaseMutex(mutex));
  // Abandonment is reported to one waiter only; after a proper release the mutex behaves normally
  // again.
  EXPECT_EQ(plat::WaitForSingleObject(mutex, 0), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::ReleaseMutex(mutex));
  plat::CloseHandle(mutex);
}

// A name unique to this process: Windows shares names between processes.
std::string UniqueName(const char* what) {
  // The process ID keeps two test runs at the same time from opening each other's objects.
  return std::string("kernel_objects_test-") + what + "-" + std::to_string(plat::GetCurrentProcessId());
}

TEST(Named, MutexOfOneNameIsOneObject) {
  const std::string name = UniqueName("mutex");
  const HANDLE first = plat::CreateMutexA(nullptr, plat::FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_SUCCESS);
  // Had this call taken ownership, the HeldElsewhere below would wait for ever, as its thread
  // could never get the mutex.
  const HANDLE second = plat::CreateMutexA(nullptr, plat::TRUE, name.c_str());  // owner ignored
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
  EXPECT_NE(second, first);
  {
    // Locked through first in another thread, the mutex must look taken through second as well.
    HeldElsewhere held(first);
    EXPECT_EQ(plat::WaitForSingleObject(second, 0), plat::WAIT_TIMEOUT);
  }
  EXPECT_EQ(plat::WaitForSingleObject(second, 0), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::ReleaseMutex(first));  // the same mutex, through the other handle
  // Ownership was taken once and given back through first, so nothing is left to release here.
  EXPECT_FALSE(plat::ReleaseMutex(second));

  // The other kind under the same name is refused.
  plat::SetLastError(plat::ERROR_SUCCESS);
  // Events and mutexes share one set of names, so the call fails and does not open the mutex as an
  // event.
  EXPECT_EQ(plat::CreateEventA(nullptr, plat::TRUE, plat::FALSE, name.c_str()), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);

  // The name lives while a handle is open, and goes with the last one.
  EXPECT_TRUE(plat::CloseHandle(first));
  // second is still open, so the name is still in use and this joins the existing mutex.
  const HANDLE third = plat::CreateMutexA(nullptr, plat::FALSE, name.c_str());
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(plat::CloseHandle(second));
  EXPECT_TRUE(plat::CloseHandle(third));
  // Both remaining handles are closed, so this makes a new object and the request to own it counts
  // this time. The wait below raises the count to two, hence the two releases.
  const HANDLE fresh = plat::CreateMutexA(nullptr, plat::TRUE, name.c_str());
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::WaitForSingleObject(fresh, 0), plat::WAIT_OBJECT_0);  // owned from the start
  EXPECT_TRUE(plat::ReleaseMutex(fresh));
  EXPECT_TRUE(plat::ReleaseMutex(fresh));
  EXPECT_TRUE(plat::CloseHandle(fresh));
}

TEST(Named, EventOfOneNameIsOneObject) {
  const std::string name = UniqueName("event");
  const HANDLE first = plat::CreateEventA(nullptr, plat::TRUE, plat::FALSE, name.c_str());
  // Asks for auto-reset and signalled, the opposite of the first event. The time-out below shows
  // that the signalled state was dropped, and the two successful waits show that the reset mode
  // was too.
  const HANDLE second = plat::CreateEventA(nullptr, plat::FALSE, plat::TRUE, name.c_str());  // state ignored
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
  EXPECT_EQ(plat::WaitForSingleObject(second, 0), plat::WAIT_TIMEOUT);
  EXPECT_TRUE(plat::SetEvent(first));
  EXPECT_EQ(plat::WaitForSingleObject(second, 0), plat::WAIT_OBJECT_0);
  EXPECT_EQ(plat::WaitForSingleObject(second, 0), plat::WAIT_OBJECT_0);  // manual reset, as first made it
  EXPECT_TRUE(plat::ResetEvent(second));
  // The reset went through second and is seen through first, so state is held by the object and
  // not by the handle.
  EXPECT_EQ(plat::WaitForSingleObject(first, 0), plat::WAIT_TIMEOUT);
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::CreateMutexA(nullptr, plat::FALSE, name.c_str()), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
  EXPECT_TRUE(plat::CloseHandle(first));
  EXPECT_TRUE(plat::CloseHandle(second));
}

TEST(Handle, BadHandlesFailWithInvalidHandle) {
  // These two live objects are for the wrong-kind checks at the end. They are made before the
  // closed handle so that neither can receive its value.
  const HANDLE event = plat::CreateEventA(nullptr, plat::TRUE, plat::TRUE, nullptr);
  const HANDLE mutex = plat::CreateMutexA(nullptr, plat::FALSE, nullptr);
  // Windows hands a closed handle's value to the next object made: make none after it.
  const HANDLE closed = plat::CreateEventA(nullptr, plat::TRUE, plat::TRUE, nullptr);
  ASSERT_TRUE(plat::CloseHandle(closed));
  const struct {
    const char* name;
    HANDLE handle;
  } bad[] = {
      {"null", nullptr},
      {"invalid handle value", plat::INVALID_HANDLE_VALUE},
      {"closed", closed},
      {"never made", reinterpret_cast<HANDLE>(std::uintptr_t{0x7ffc1230})},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    plat::SetLastError(plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::WaitForSingleObject(b.handle, 0), plat::WAIT_FAILED);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    plat::SetLastError(plat::ERROR_SUCCESS);
    // With a time-out that is not zero, a bad handle must still be reported as a failure and not
    // as WAIT_TIMEOUT.
    EXPECT_EQ(plat::WaitForSingleObject(b.handle, 100), plat::WAIT_FAILED);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    // The four calls have the same signature, so one loop over function pointers covers them. The
    // last error is cleared before each, as the previous call left the same code behind.
    for (plat::BOOL (*call)(HANDLE) : {plat::SetEvent, plat::ResetEvent, plat::ReleaseMutex, plat::CloseHandle}) {
      plat::SetLastError(plat::ERROR_SUCCESS);
      EXPECT_FALSE(call(b.handle));
      EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    }
  }
  // A handle of the wrong kind.
  plat::SetLastError(plat::ERROR_SUCCESS);
  // Both handles are open and valid here; it is the kind of object that does not fit the call.
  EXPECT_FALSE(plat::ReleaseMutex(event));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_FALSE(plat::SetEvent(mutex));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
  plat::CloseHandle(event);
  plat::CloseHandle(mutex);
}

TEST(Process, IdsAndAtomicIncrement) {
  EXPECT_NE(plat::GetCurrentProcessId(), 0u);
  plat::DWORD other_thread = 0;
  // The join finishes the write to other_thread before it is read below.
  std::thread([&other_thread] { other_thread = plat::GetCurrentThreadId(); }).join();
  EXPECT_NE(other_thread, plat::GetCurrentThreadId());

  volatile plat::LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads add 10000 each. An increment that was not atomic could lose updates and end
    // below 40000.
    threads.emplace_back([&counter] {
      for (int i = 0; i < 10000; ++i) plat::InterlockedIncrement(&counter);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);

  volatile plat::LONG top = INT_MAX;
  // The largest value wraps round to the smallest, and the new value is returned. An
  // implementation must get this without plain signed overflow, which C++ leaves undefined.
  EXPECT_EQ(plat::InterlockedIncrement(&top), INT_MIN);
}

// The return value has two meanings: the length without the NUL when the text fits, and the size
// needed with the NUL when it does not. A caller tells them apart by comparing it with the buffer
// size.
TEST(Process, EnvironmentVariables) {
  const std::string name = UniqueName("VAR");
  char buffer[8];
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer), 0u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ENVVAR_NOT_FOUND);

  ASSERT_TRUE(plat::SetEnvironmentVariableA(name.c_str(), "seven77"));
  // Seven characters and the NUL fill the 8 bytes exactly, the tightest fit that works.
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), buffer, 8), 7u);  // the length, without the NUL
  EXPECT_STREQ(buffer, "seven77");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), buffer, 7), 8u);  // no room for the NUL: the size needed
  // A null buffer of size 0 asks for the size only, so a caller can allocate before the real call.
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), nullptr, 0), 8u);

  ASSERT_TRUE(plat::SetEnvironmentVariableA(name.c_str(), "b"));
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "b");

  // A null value removes the variable, so the lookup fails just as it did before the variable was
  // set.
  ASSERT_TRUE(plat::SetEnvironmentVariableA(name.c_str(), nullptr));
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer), 0u);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_ENVVAR_NOT_FOUND);
}

// A null text is accepted and records nothing, and line endings are kept as given. The first
// StopCapture hands the texts over, so the second one has none to return.
TEST(DebugOutput, CaptureRecordsTextsInOrder) {
  plat::debug_output_test::StartCapture();
  plat::OutputDebugStringA("first\r\n");
  plat::OutputDebugStringA(nullptr);
  plat::OutputDebugStringA("second");
  EXPECT_EQ(plat::debug_output_test::StopCapture(), (std::vector<std::string>{"first\r\n", "second"}));
  EXPECT_TRUE(plat::debug_output_test::StopCapture().empty());
}

}  // namespace

namespace {

TEST(Event, ADuplicateKeepsTheEventAliveAndSignalsTheSameObject) {
  // A baseline, so that events still alive elsewhere in the process do not upset the counts.
  const int before = plat::kernel_objects_test::LiveEvents();
  HANDLE event = plat::CreateEventA(nullptr, plat::FALSE, plat::FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  HANDLE copy = nullptr;
  // The access argument of 0 is ignored because DUPLICATE_SAME_ACCESS copies the rights of the
  // source handle.
  ASSERT_TRUE(plat::DuplicateHandle(plat::GetCurrentProcess(), event, plat::GetCurrentProcess(), &copy, 0,
                                    plat::FALSE, plat::DUPLICATE_SAME_ACCESS));
  EXPECT_NE(copy, event);
  // Counts objects and not handles: two handles are open, but there is only one more event than
  // before.
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), before + 1);
  ASSERT_TRUE(plat::CloseHandle(event));
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), before + 1);
  // The original handle is closed by now, so the signal and the wait work through the copy alone.
  // Closing that last handle brings the count back to the baseline.
  ASSERT_TRUE(plat::SetEvent(copy));
  EXPECT_EQ(plat::WaitForSingleObject(copy, 0), plat::WAIT_OBJECT_0);
  ASSERT_TRUE(plat::CloseHandle(copy));
  EXPECT_EQ(plat::kernel_objects_test::LiveEvents(), before);
}

}  // namespace
