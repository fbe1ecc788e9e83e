// A mutex lock and its scope guard. The mutex is recursive for its owning thread and usable
// across threads.
#pragma once

#include <cstdint>
#include <memory>

class VYXLockImpl;

// Results of Lock and Unlock.
enum VYXLockResult : std::int32_t {
  kVYXLockSuccess = 2,
  kVYXLockFailure = -2,
  kVYXLockTimeout = -3,
  kVYXLockNoMutex = -5,
};

// Waits without limit.
inline constexpr std::uint32_t kVYXLockWaitForever = 0xFFFFFFFFu;

class VYXLock {
 public:
  // An unnamed mutex for a null name.
  explicit VYXLock(const char* name = nullptr);
  // Takes the implementation (which may be null: every operation then answers kVYXLockNoMutex).
  explicit VYXLock(std::unique_ptr<VYXLockImpl> impl);
  // A lock without a mutex, as when the system refuses one: every operation answers
  // kVYXLockNoMutex.
  struct NoMutex {};
  explicit VYXLock(NoMutex);
  VYXLock(const VYXLock&) = delete;
  VYXLock& operator=(const VYXLock&) = delete;
  virtual ~VYXLock();

  // Time-out in milliseconds, kVYXLockWaitForever for none.
  virtual std::int32_t Lock(std::uint32_t timeout_ms);
  virtual std::int32_t Unlock();

 private:
  std::unique_ptr<VYXLockImpl> impl_;
};

// Holds a lock for a scope: locks it without time-out when built, unlocks it when destroyed.
// A null lock is allowed and does nothing.
class VYXAutoLock {
 public:
  explicit VYXAutoLock(VYXLock* lock);
  VYXAutoLock(const VYXAutoLock&) = delete;
  VYXAutoLock& operator=(const VYXAutoLock&) = delete;
  virtual ~VYXAutoLock();

 private:
  VYXLock* lock_;
};
