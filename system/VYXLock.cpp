/*
 * Forwards locking to an owned implementation and answers kVYXLockNoMutex when there is none; the
 * guard ties one lock and unlock to a scope.
 */
#include "system/VYXLock.h"

#include "system/windows/lockimpl/VYXLockImpl.h"

VYXLock::VYXLock(const char* name) : impl_(std::make_unique<VYXLockImpl>(name)) {}

VYXLock::VYXLock(std::unique_ptr<VYXLockImpl> impl) : impl_(std::move(impl)) {}

VYXLock::VYXLock(NoMutex) {}

// Defined here because unique_ptr needs the complete VYXLockImpl to delete it.
VYXLock::~VYXLock() = default;

std::int32_t VYXLock::Lock(std::uint32_t timeout_ms) {
  return impl_ ? impl_->Lock(timeout_ms) : kVYXLockNoMutex;
}

std::int32_t VYXLock::Unlock() { return impl_ ? impl_->Unlock() : kVYXLockNoMutex; }

VYXAutoLock::VYXAutoLock(VYXLock* lock) : lock_(lock) {
  if (lock_ != nullptr) lock_->Lock(kVYXLockWaitForever);
}

VYXAutoLock::~VYXAutoLock() {
  if (lock_ != nullptr) lock_->Unlock();
}
