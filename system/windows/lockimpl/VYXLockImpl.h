// The mutex behind VYXLock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

class VYXLockImpl {
 public:
  // CreateMutexA: no security attributes, not initially owned. The mutex is null when the
  // system refuses it; the lock then answers kVYXLockNoMutex.
  explicit VYXLockImpl(const char* name);
  // Takes a mutex handle the caller created (or null).
  static std::unique_ptr<VYXLockImpl> Adopt(plat::HANDLE mutex);
  VYXLockImpl(const VYXLockImpl&) = delete;
  VYXLockImpl& operator=(const VYXLockImpl&) = delete;
  virtual ~VYXLockImpl();

  std::int32_t Lock(std::uint32_t timeout_ms);
  std::int32_t Unlock();

 private:
  struct AdoptTag {};
  VYXLockImpl(plat::HANDLE mutex, AdoptTag) : mutex_(mutex) {}

  plat::HANDLE mutex_;
};
