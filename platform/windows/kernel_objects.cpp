// Events, mutexes and waits: the Windows objects themselves. Timed waits in virtual mode
// poll the object while the one clock steps toward the deadline.
#include "platform/clock.h"
#include "platform/detail/virtual_wait.h"
#include "platform/sync.h"

#include "platform/windows/windows_api.h"

namespace plat {
namespace {

// Null and the pseudo handle of the current process are no kernel objects of ours; a wait
// on the pseudo handle would never end.
bool IsBad(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

}  // namespace

HANDLE CreateMutexA(void* security_attributes, BOOL initial_owner, const char* name) {
  return ::CreateMutexA(static_cast<LPSECURITY_ATTRIBUTES>(security_attributes), initial_owner, name);
}

BOOL ReleaseMutex(HANDLE mutex) { return ::ReleaseMutex(mutex); }

HANDLE CreateEventA(void* security_attributes, BOOL manual_reset, BOOL initial_state, const char* name) {
  return ::CreateEventA(static_cast<LPSECURITY_ATTRIBUTES>(security_attributes), manual_reset, initial_state,
                        name);
}

BOOL SetEvent(HANDLE event) { return ::SetEvent(event); }

BOOL ResetEvent(HANDLE event) { return ::ResetEvent(event); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (IsBad(handle)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (milliseconds == 0 || milliseconds == INFINITE || !clock::IsVirtual()) {
    return ::WaitForSingleObject(handle, milliseconds);
  }
  return clock::detail::WaitVirtually(milliseconds, [handle] { return DWORD{::WaitForSingleObject(handle, 0)}; });
}

BOOL CloseHandle(HANDLE handle) {
  if (IsBad(handle)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ::CloseHandle(handle);
}

}  // namespace plat
