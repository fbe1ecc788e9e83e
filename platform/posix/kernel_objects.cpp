// Events, mutexes and waits on POSIX, in one handle table. Handles are numbers that are
// never reused, so a closed handle stays invalid; every call checks its handle. A named
// object is found again by its name while any handle to it is open.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/clock.h"
#include "platform/detail/fail.h"
#include "platform/detail/virtual_wait.h"
#include "platform/sync.h"

namespace plat {
namespace {

enum class Kind { kEvent, kMutex };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  const Kind kind;
  std::string name;  // empty when unnamed
  // Event.
  bool manual_reset = false;
  bool signalled = false;
  // Mutex.
  DWORD owner = 0;  // thread id, 0 when free
  std::uint32_t recursion = 0;
  bool abandoned = false;
};

struct Table {
  std::mutex lock;  // guards the table and every object's state
  std::condition_variable changed;  // an object was signalled or released
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  // The named objects; an entry whose object is gone is replaced by the next create.
  std::unordered_map<std::string, std::weak_ptr<Object>> names;
  std::uintptr_t last = 0x1000;
};

// Never destroyed: threads that end during exit still release what they own.
Table& Objects() {
  static Table* const table = new Table;
  return *table;
}

// The mutexes the calling thread owns; when the thread ends they are abandoned.
struct OwnedMutexes {
  std::vector<std::shared_ptr<Object>> held;
  ~OwnedMutexes() {
    if (held.empty()) return;
    Table& t = Objects();
    {
      std::lock_guard guard(t.lock);
      for (const auto& mutex : held) {
        mutex->owner = 0;
        mutex->recursion = 0;
        mutex->abandoned = true;
      }
    }
    t.changed.notify_all();
  }
};
thread_local OwnedMutexes t_owned;

// Under the table's lock.
HANDLE InsertLocked(std::shared_ptr<Object> object) {
  Table& t = Objects();
  t.last += 4;
  t.objects.emplace(t.last, std::move(object));
  return reinterpret_cast<HANDLE>(t.last);
}

// A new handle to the object of that name and kind, or to a new one that `make` sets up
// (under the table's lock) when there is none, as Windows answers a create: an object that
// existed already is answered with ERROR_ALREADY_EXISTS (and `make` does not run); a name
// held by the other kind fails with ERROR_INVALID_HANDLE.
template <class Make>
HANDLE Create(Kind kind, const char* name, Make make) {
  Table& t = Objects();
  std::lock_guard guard(t.lock);
  if (name != nullptr) {
    auto found = t.names.find(name);
    if (found != t.names.end()) {
      if (std::shared_ptr<Object> existing = found->second.lock()) {
        if (existing->kind != kind) return detail::Fail(ERROR_INVALID_HANDLE, HANDLE{nullptr});
        SetLastError(ERROR_ALREADY_EXISTS);
        return InsertLocked(std::move(existing));
      }
    }
  }
  auto object = std::make_shared<Object>(kind);
  make(object);
  if (name != nullptr) {
    object->name = name;
    t.names[name] = object;
  }
  SetLastError(ERROR_SUCCESS);
  return InsertLocked(std::move(object));
}

// Under the table's lock: the object behind `handle`, null for a bad one.
std::shared_ptr<Object> FindLocked(HANDLE handle) {
  auto found = Objects().objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return found == Objects().objects.end() ? nullptr : found->second;
}

void TakeMutexLocked(const std::shared_ptr<Object>& mutex, DWORD thread) {
  mutex->owner = thread;
  mutex->recursion = 1;
  t_owned.held.push_back(mutex);
}

// Under the table's lock: takes the object if it is signalled, without blocking.
DWORD TryAcquireLocked(const std::shared_ptr<Object>& object, DWORD thread) {
  if (object->kind == Kind::kEvent) {
    if (!object->signalled) return WAIT_TIMEOUT;
    if (!object->manual_reset) object->signalled = false;
    return WAIT_OBJECT_0;
  }
  if (object->owner == thread) {
    ++object->recursion;
    return WAIT_OBJECT_0;
  }
  if (object->owner != 0) return WAIT_TIMEOUT;
  TakeMutexLocked(object, thread);
  const bool abandoned = object->abandoned;
  object->abandoned = false;
  return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

BOOL SetEventState(HANDLE handle, bool signalled) {
  Table& t = Objects();
  {
    std::lock_guard guard(t.lock);
    const auto event = FindLocked(handle);
    if (event == nullptr || event->kind != Kind::kEvent) return detail::Fail(ERROR_INVALID_HANDLE, FALSE);
    event->signalled = signalled;
  }
  if (signalled) t.changed.notify_all();
  return TRUE;
}

}  // namespace

HANDLE CreateMutexA(void* /*security_attributes*/, BOOL initial_owner, const char* name) {
  return Create(Kind::kMutex, name, [&](const std::shared_ptr<Object>& mutex) {
    if (initial_owner) TakeMutexLocked(mutex, GetCurrentThreadId());
  });
}

BOOL ReleaseMutex(HANDLE handle) {
  Table& t = Objects();
  {
    std::lock_guard guard(t.lock);
    const auto mutex = FindLocked(handle);
    if (mutex == nullptr || mutex->kind != Kind::kMutex) return detail::Fail(ERROR_INVALID_HANDLE, FALSE);
    if (mutex->owner != GetCurrentThreadId()) return detail::Fail(ERROR_NOT_OWNER, FALSE);
    if (--mutex->recursion > 0) return TRUE;
    mutex->owner = 0;
    auto& held = t_owned.held;
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (*it == mutex) {
        held.erase(it);
        break;
      }
    }
  }
  t.changed.notify_all();
  return TRUE;
}

namespace {
std::atomic<int> g_failing_event_creations{0};  // CreateEventA calls still to fail
}  // namespace

HANDLE CreateEventA(void* /*security_attributes*/, BOOL manual_reset, BOOL initial_state, const char* name) {
  if (g_failing_event_creations.load() > 0 && g_failing_event_creations.fetch_sub(1) > 0) {
    return detail::Fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE{nullptr});
  }
  return Create(Kind::kEvent, name, [&](const std::shared_ptr<Object>& event) {
    event->manual_reset = manual_reset != FALSE;
    event->signalled = initial_state != FALSE;
  });
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Table& t = Objects();
  const DWORD thread = GetCurrentThreadId();
  std::unique_lock guard(t.lock);
  const auto object = FindLocked(handle);
  if (object == nullptr) {
    guard.unlock();
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  DWORD result = TryAcquireLocked(object, thread);
  if (result != WAIT_TIMEOUT || milliseconds == 0) return result;
  const auto acquired = [&] {
    result = TryAcquireLocked(object, thread);
    return result != WAIT_TIMEOUT;
  };
  if (milliseconds == INFINITE) {
    t.changed.wait(guard, acquired);
    return result;
  }
  if (clock::IsVirtual()) {
    guard.unlock();
    return clock::detail::WaitVirtually(milliseconds, [&] {
      std::lock_guard again(t.lock);
      return TryAcquireLocked(object, thread);
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return t.changed.wait_until(guard, deadline, acquired) ? result : WAIT_TIMEOUT;
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD /*desired_access*/, BOOL /*inherit*/, DWORD options) {
  if (source_process != GetCurrentProcess() || target_process != GetCurrentProcess() || target == nullptr ||
      options != DUPLICATE_SAME_ACCESS) {
    return detail::Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  std::lock_guard guard(Objects().lock);
  std::shared_ptr<Object> object = FindLocked(source);
  if (object == nullptr) return detail::Fail(ERROR_INVALID_HANDLE, FALSE);
  *target = InsertLocked(std::move(object));
  return TRUE;
}

namespace kernel_objects_test {
int LiveEvents() {
  Table& t = Objects();
  std::lock_guard guard(t.lock);
  std::unordered_set<const Object*> events;
  for (const auto& [handle, object] : t.objects) {
    if (object->kind == Kind::kEvent) events.insert(object.get());
  }
  return static_cast<int>(events.size());
}
void FailEventCreation(int count) { g_failing_event_creations.store(count); }
}  // namespace kernel_objects_test

BOOL CloseHandle(HANDLE handle) {
  Table& t = Objects();
  std::shared_ptr<Object> closing;  // released outside the lock
  std::lock_guard guard(t.lock);
  auto found = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == t.objects.end()) return detail::Fail(ERROR_INVALID_HANDLE, FALSE);
  closing = std::move(found->second);
  t.objects.erase(found);
  // The last handle to a named object frees its name.
  if (!closing->name.empty() && closing.use_count() == 1) {
    auto named = t.names.find(closing->name);
    if (named != t.names.end() && named->second.lock() == closing) t.names.erase(named);
  }
  return TRUE;
}

}  // namespace plat
