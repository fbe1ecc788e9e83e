#include "system/windows/lockimpl/VYXLockImpl.h"

#include "platform/sync.h"
#include "system/VYXDebug.h"
#include "system/VYXLock.h"

namespace {

// Where the lock's reports say they come from.
constexpr const char* kReportFile = "..\\system\\windows\\lockimpl";
constexpr std::int32_t kReportLine = 59;

}  // namespace

VYXLockImpl::VYXLockImpl(const char* name)
    : mutex_(plat::CreateMutexA(nullptr, plat::FALSE, name)) {}

std::unique_ptr<VYXLockImpl> VYXLockImpl::Adopt(plat::HANDLE mutex) {
  return std::unique_ptr<VYXLockImpl>(new VYXLockImpl(mutex, AdoptTag{}));
}

VYXLockImpl::~VYXLockImpl() {
  if (mutex_ != nullptr) plat::CloseHandle(mutex_);
}

std::int32_t VYXLockImpl::Lock(std::uint32_t timeout_ms) {
  if (mutex_ == nullptr) return kVYXLockNoMutex;
  const plat::DWORD result = plat::WaitForSingleObject(mutex_, timeout_ms);
  if (result == plat::WAIT_OBJECT_0) return kVYXLockSuccess;
  if (result == plat::WAIT_TIMEOUT) return kVYXLockTimeout;
  VYXDebug::Report(0, 3, kReportFile, kReportLine,
                   "VYXLock::Lock WaitForSingleObject() returns error %08x", result);
  // The owner of an abandoned mutex ended without releasing it; the wait has handed it to
  // this thread, which holds it now and must unlock it.
  return result == plat::WAIT_ABANDONED ? kVYXLockSuccess : kVYXLockFailure;
}

std::int32_t VYXLockImpl::Unlock() {
  if (mutex_ == nullptr) return kVYXLockNoMutex;
  // A thread that does not hold the mutex cannot release it.
  return plat::ReleaseMutex(mutex_) ? kVYXLockSuccess : kVYXLockFailure;
}
