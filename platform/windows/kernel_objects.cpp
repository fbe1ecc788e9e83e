// Events, mutexes and waits: the Windows objects themselves. Timed waits in virtual mode
// poll the object while the one clock steps toward the deadline.
#include "platform/clock.h"
#include "platform/detail/virtual_wait.h"
#include "platform/sync.h"

#include "platform/windows/windows_api.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace plat {
namespace {

// The events made through CreateEventA, by every handle open on them, so that tests can
// count the live ones; a duplicate shares its source's entry.
struct EventHandles {
  std::mutex lock;
  std::map<HANDLE, std::shared_ptr<int>> handles;
};
EventHandles& Events() {
  static EventHandles* const events = new EventHandles;
  return *events;
}

// Null and the pseudo handle of the current process are no kernel objects of ours; a wait
// on the pseudo handle would never end.
bool IsBad(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

}  // namespace

HANDLE CreateMutexA(void* security_attributes, BOOL initial_owner, const char* name) {
  return ::CreateMutexA(static_cast<LPSECURITY_ATTRIBUTES>(security_attributes), initial_owner, name);
}

BOOL ReleaseMutex(HANDLE mutex) { return ::ReleaseMutex(mutex); }

namespace {
std::atomic<int> g_failing_event_creations{0};  // CreateEventA calls still to fail
}  // namespace

HANDLE CreateEventA(void* security_attributes, BOOL manual_reset, BOOL initial_state, const char* name) {
  if (g_failing_event_creations.load() > 0 && g_failing_event_creations.fetch_sub(1) > 0) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const HANDLE event =
      ::CreateEventA(static_cast<LPSECURITY_ATTRIBUTES>(security_attributes), manual_reset, initial_state, name);
  if (event != nullptr) {
    const ::DWORD error = ::GetLastError();  // ERROR_ALREADY_EXISTS tells an opened named event
    std::lock_guard guard(Events().lock);
    Events().handles[event] = std::make_shared<int>(0);
    ::SetLastError(error);
  }
  return event;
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

HANDLE GetCurrentProcess() { return ::GetCurrentProcess(); }

BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD desired_access, BOOL inherit, DWORD options) {
  if (!::DuplicateHandle(source_process, source, target_process, target, desired_access, inherit, options)) {
    return FALSE;
  }
  std::lock_guard guard(Events().lock);
  const auto found = Events().handles.find(source);
  if (found != Events().handles.end()) Events().handles[*target] = found->second;
  return TRUE;
}

namespace kernel_objects_test {
int LiveEvents() {
  std::lock_guard guard(Events().lock);
  std::set<const int*> events;
  for (const auto& [handle, event] : Events().handles) events.insert(event.get());
  return static_cast<int>(events.size());
}
void FailEventCreation(int count) { g_failing_event_creations.store(count); }
}  // namespace kernel_objects_test

BOOL CloseHandle(HANDLE handle) {
  if (IsBad(handle)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!::CloseHandle(handle)) return FALSE;
  std::lock_guard guard(Events().lock);
  Events().handles.erase(handle);
  return TRUE;
}

}  // namespace plat
