// Windows global memory: the real calls, behind a record of the handles made here (so that
// a bad handle fails instead of reaching the heap, and live blocks can be counted) and the
// allocation-failure switch.
#include <mutex>
#include <unordered_set>

#include "platform/detail/allocation_failure.h"
#include "platform/detail/fail.h"
#include "platform/memory.h"
#include "platform/windows/windows_api.h"

namespace plat {
namespace {

// Each successful GlobalAlloc enters its handle in one process-wide set, and the other calls look
// a handle up there before Windows sees it, so an unknown one fails with ERROR_INVALID_HANDLE.
// Reallocation and freeing update the set only after Windows has succeeded, which keeps the live
// count in step with real blocks. A mutex guards the set and is held only around set operations.
struct Handles {
  std::mutex lock;
  std::unordered_set<HGLOBAL> live;
};

// Allocated once and not destroyed, so the record stays usable while other static objects are torn
// down at exit.
Handles& Made() {
  static Handles* const handles = new Handles;
  return *handles;
}

// Takes the lock itself; the mutex is not recursive, so a caller must not already hold it.
bool IsLive(HGLOBAL memory) {
  Handles& h = Made();
  std::lock_guard guard(h.lock);
  return h.live.count(memory) != 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // Tested before the real call, so a simulated failure allocates nothing and leaves no record.
  if (memory_test::detail::TakeFailure()) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  const HGLOBAL memory = ::GlobalAlloc(flags, bytes);
  if (memory != nullptr) {
    Handles& h = Made();
    std::lock_guard guard(h.lock);
    h.live.insert(memory);
  }
  return memory;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  // The handle check comes first, so a bad handle never reaches the failure switch.
  if (!IsLive(memory)) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  if (memory_test::detail::TakeFailure()) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  const HGLOBAL moved = ::GlobalReAlloc(memory, bytes, flags);
  // On failure the old block stays valid and recorded; an unchanged handle needs no new entry.
  if (moved != nullptr && moved != memory) {
    Handles& h = Made();
    std::lock_guard guard(h.lock);
    h.live.erase(memory);
    h.live.insert(moved);
  }
  return moved;
}

void* GlobalLock(HGLOBAL memory) {
  if (!IsLive(memory)) return detail::Fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  return ::GlobalLock(memory);
}

// FALSE is also what Windows returns when the last lock is released, so it alone does not mean
// failure.
BOOL GlobalUnlock(HGLOBAL memory) {
  if (!IsLive(memory)) return detail::Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  return ::GlobalUnlock(memory);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  // Following the Windows convention, failure returns the handle itself and success returns null.
  if (!IsLive(memory)) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, memory);
  const HGLOBAL left = ::GlobalFree(memory);
  if (left == nullptr) {
    Handles& h = Made();
    std::lock_guard guard(h.lock);
    h.live.erase(memory);
  }
  return left;
}

HGLOBAL GlobalHandle(const void* locked_address) {
  if (locked_address == nullptr) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  const HGLOBAL memory = ::GlobalHandle(locked_address);
  if (memory == nullptr || !IsLive(memory)) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  // The block must start at the address, as the boundary promises in both builds.
  void* const start = ::GlobalLock(memory);
  // The lock was taken only to learn the start, so it is undone at once to keep the lock count
  // balanced.
  if (start != nullptr) ::GlobalUnlock(memory);
  if (start != locked_address) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  return memory;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  if (!IsLive(memory)) return detail::Fail<SIZE_T>(ERROR_INVALID_HANDLE, 0);
  return ::GlobalSize(memory);
}

int memory_test::LiveBlocks() {
  Handles& h = Made();
  std::lock_guard guard(h.lock);
  return static_cast<int>(h.live.size());
}

}  // namespace plat
