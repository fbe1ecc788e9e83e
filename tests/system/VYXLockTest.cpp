#include "system/VYXLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"
#include "system/VYXDebug.h"
#include "system/windows/lockimpl/VYXLockImpl.h"

namespace {

// Another thread that holds a lock until told to let go.
class Holder {
 public:
  explicit Holder(VYXLock& lock) {
    std::future<std::int32_t> locked = locked_.get_future();
    thread_ = std::thread([this, &lock, release = release_.get_future()] {
      locked_.set_value(lock.Lock(kVYXLockWaitForever));
      release.wait();
      lock.Unlock();
    });
    locked_result_ = locked.get();
  }
  ~Holder() { Release(); }

  std::int32_t LockedResult() const { return locked_result_; }
  void Release() {
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<std::int32_t> locked_;
  std::promise<void> release_;
  std::thread thread_;
  std::int32_t locked_result_ = 0;
};

// Runs a call on another thread and returns its answer.
template <typename F>
std::int32_t OnOtherThread(F call) {
  std::int32_t result = 0;
  std::thread([&] { result = call(); }).join();
  return result;
}

// Another thread's attempt to take the lock at once (and give it back when it got it).
std::int32_t TakeOnOtherThread(VYXLock& lock) {
  return OnOtherThread([&] {
    const std::int32_t result = lock.Lock(0);
    if (result == kVYXLockSuccess) lock.Unlock();
    return result;
  });
}

TEST(VYXLock, IsRecursiveForItsOwner) {
  VYXLock lock;
  EXPECT_EQ(lock.Lock(kVYXLockWaitForever), kVYXLockSuccess);
  EXPECT_EQ(lock.Lock(0), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(lock), kVYXLockTimeout);
  EXPECT_EQ(lock.Unlock(), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(lock), kVYXLockTimeout);
  EXPECT_EQ(lock.Unlock(), kVYXLockSuccess);
  // Free again: another thread takes it.
  EXPECT_EQ(TakeOnOtherThread(lock),
            kVYXLockSuccess);
}

// Locks made with one name are one mutex, as a named Windows mutex is: a thread that holds
// one of them keeps every other thread out of all of them.
TEST(VYXLock, LocksOfOneNameExcludeEachOtherAcrossThreads) {
  const std::string name = "VYXLockTest-" + std::to_string(plat::GetCurrentProcessId());
  VYXLock first(name.c_str());
  VYXLock second(name.c_str());
  VYXLock other((name + "-other").c_str());
  {
    Holder held(first);
    ASSERT_EQ(held.LockedResult(), kVYXLockSuccess);
    EXPECT_EQ(second.Lock(0), kVYXLockTimeout);
    EXPECT_EQ(TakeOnOtherThread(second), kVYXLockTimeout);
    EXPECT_EQ(TakeOnOtherThread(other), kVYXLockSuccess);
  }
  EXPECT_EQ(second.Lock(0), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(first), kVYXLockTimeout);
  EXPECT_EQ(first.Lock(0), kVYXLockSuccess);  // the same mutex: recursive for its owner
  EXPECT_EQ(first.Unlock(), kVYXLockSuccess);
  EXPECT_EQ(second.Unlock(), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(first), kVYXLockSuccess);
}

TEST(VYXLock, TimesOutOnTheVirtualClock) {
  VYXLock lock;
  Holder holder(lock);
  ASSERT_EQ(holder.LockedResult(), kVYXLockSuccess);

  const std::int64_t start = plat::clock::NowTicks();
  EXPECT_EQ(lock.Lock(0), kVYXLockTimeout);  // at once
  EXPECT_EQ(plat::clock::NowTicks(), start);
  EXPECT_EQ(lock.Lock(50), kVYXLockTimeout);
  EXPECT_EQ(plat::clock::NowTicks() - start, 50 * plat::clock::kVirtualFrequency / 1000);

  holder.Release();
  EXPECT_EQ(lock.Lock(0), kVYXLockSuccess);
  EXPECT_EQ(lock.Unlock(), kVYXLockSuccess);
}

TEST(VYXLock, ReleaseByAThreadThatDoesNotHoldItFails) {
  VYXLock lock;
  EXPECT_EQ(lock.Unlock(), kVYXLockFailure);
  Holder holder(lock);
  EXPECT_EQ(lock.Unlock(), kVYXLockFailure);
  EXPECT_EQ(lock.Lock(0), kVYXLockTimeout);  // still held by the other thread
}

TEST(VYXLock, WithoutAMutex) {
  VYXLock no_impl(VYXLock::NoMutex{});
  EXPECT_EQ(no_impl.Lock(0), kVYXLockNoMutex);
  EXPECT_EQ(no_impl.Unlock(), kVYXLockNoMutex);
  VYXLock no_mutex(VYXLockImpl::Adopt(nullptr));
  EXPECT_EQ(no_mutex.Lock(kVYXLockWaitForever), kVYXLockNoMutex);
  EXPECT_EQ(no_mutex.Unlock(), kVYXLockNoMutex);
  VYXAutoLock guard(&no_mutex);
}

// A mutex whose owner ended without releasing it passes to the next caller, who holds it
// (answer 2) and unlocks it; the abandonment is reported.
TEST(VYXLock, AbandonedMutexIsHeldByTheCaller) {
  auto block = std::make_unique<VYXDebugShare>();
  std::memset(block.get(), 0, sizeof(VYXDebugShare));
  block->unit_enable[0] = 1;
  VYXDebug::AttachShare(block.get());

  VYXLock lock;
  EXPECT_EQ(OnOtherThread([&] { return lock.Lock(kVYXLockWaitForever); }), kVYXLockSuccess);
  EXPECT_EQ(lock.Lock(0), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(lock), kVYXLockTimeout);
  EXPECT_EQ(lock.Unlock(), kVYXLockSuccess);
  EXPECT_EQ(TakeOnOtherThread(lock),
            kVYXLockSuccess);
  VYXDebug::AttachShare(nullptr);

  ASSERT_EQ(block->sequence, 1u);
  const VYXDebugRecord& record = block->records[1];
  EXPECT_EQ(record.sequence, 1u);
  EXPECT_EQ(record.unit, 0u);
  EXPECT_EQ(record.severity, 3u);
  EXPECT_EQ(record.line, 59u);
  EXPECT_STREQ(record.file, "..\\system\\windows\\lockimpl");
  EXPECT_STREQ(record.message, "VYXLock::Lock WaitForSingleObject() returns error 00000080");
}

TEST(VYXAutoLock, HoldsForItsScope) {
  VYXLock lock;
  {
    VYXAutoLock guard(&lock);
    EXPECT_EQ(TakeOnOtherThread(lock), kVYXLockTimeout);
  }
  EXPECT_EQ(TakeOnOtherThread(lock),
            kVYXLockSuccess);
  VYXAutoLock nothing(nullptr);
}

}  // namespace
