// The one clock: the virtual clock with its wakes and listeners, and the dispatch of the
// clock calls to it or to the operating system's clock.
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/detail/kept_for_process.h"
#include "platform/detail/os_clock.h"
#include "platform/detail/virtual_wait.h"

namespace plat {
namespace {

struct Listener {
  clock::TimeListener function;
  void* context;
  bool operator==(const Listener&) const = default;
};

struct VirtualClock {
  std::mutex lock;  // guards the three fields below
  std::int64_t now = 0;
  std::multiset<std::int64_t> wakes;
  std::vector<Listener> listeners;
  // Held for a whole step, listener calls included, so that steps run one at a time and
  // listeners see time in order. Recursive: a listener may itself sleep or remove listeners.
  std::recursive_mutex stepping;
};

// Never destroyed: threads may still read the clock while the process exits.
VirtualClock& Virtual() {
  static VirtualClock* const clock = detail::KeptForProcess(new VirtualClock);
  return *clock;
}

std::atomic<bool>& VirtualMode() {
  static std::atomic<bool> mode{clock::StartsVirtual()};
  return mode;
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max()
                                                          : a + b;
}

}  // namespace

namespace clock {

bool IsVirtual() { return VirtualMode().load(); }

void SetVirtual(bool is_virtual) { VirtualMode().store(is_virtual); }

std::int64_t NowTicks() {
  VirtualClock& c = Virtual();
  std::lock_guard guard(c.lock);
  return c.now;
}

void Advance(std::int64_t ticks) {
  if (!IsVirtual() || ticks <= 0) return;
  const std::int64_t target = SaturatingAdd(NowTicks(), ticks);
  while (detail::AdvanceStep(target) < target) {
  }
}

void AdvanceMilliseconds(DWORD milliseconds) {
  Advance(std::int64_t{milliseconds} * kTicksPerMillisecond);
}

void AddTimeListener(TimeListener listener, void* context) {
  if (listener == nullptr) return;
  VirtualClock& c = Virtual();
  std::lock_guard guard(c.lock);
  c.listeners.push_back({listener, context});
}

void RemoveTimeListener(TimeListener listener, void* context) {
  VirtualClock& c = Virtual();
  std::lock_guard step(c.stepping);  // waits out a step that may be calling it
  std::lock_guard guard(c.lock);
  auto found = std::find(c.listeners.begin(), c.listeners.end(), Listener{listener, context});
  if (found != c.listeners.end()) c.listeners.erase(found);
}

void ScheduleWake(std::int64_t at_ticks) {
  VirtualClock& c = Virtual();
  std::lock_guard guard(c.lock);
  if (at_ticks > c.now) c.wakes.insert(at_ticks);
}

void CancelWake(std::int64_t at_ticks) {
  VirtualClock& c = Virtual();
  std::lock_guard guard(c.lock);
  auto found = c.wakes.find(at_ticks);
  if (found != c.wakes.end()) c.wakes.erase(found);
}

std::int64_t detail::AdvanceStep(std::int64_t deadline_ticks) {
  VirtualClock& c = Virtual();
  std::lock_guard step(c.stepping);
  std::int64_t now;
  std::vector<Listener> to_call;
  {
    std::lock_guard guard(c.lock);
    if (deadline_ticks <= c.now) return c.now;
    now = deadline_ticks;
    c.wakes.erase(c.wakes.begin(), c.wakes.upper_bound(c.now));
    if (!c.wakes.empty()) now = std::min(now, *c.wakes.begin());
    c.now = now;
    c.wakes.erase(c.wakes.begin(), c.wakes.upper_bound(now));
    to_call = c.listeners;
  }
  for (const Listener& listener : to_call) {
    {
      // A listener removed by an earlier one in this step is not called.
      std::lock_guard guard(c.lock);
      if (std::find(c.listeners.begin(), c.listeners.end(), listener) == c.listeners.end()) continue;
    }
    listener.function(listener.context, now);
  }
  return now;
}

}  // namespace clock

void Sleep(DWORD milliseconds) {
  if (!clock::IsVirtual() || milliseconds == INFINITE) {
    os_clock::Sleep(milliseconds);
  } else if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    clock::AdvanceMilliseconds(milliseconds);
  }
}

DWORD timeGetTime() {
  if (!clock::IsVirtual()) return os_clock::Milliseconds();
  return static_cast<DWORD>(static_cast<std::uint64_t>(clock::NowTicks() / clock::kTicksPerMillisecond));
}

DWORD GetTickCount() {
  if (!clock::IsVirtual()) return os_clock::TickCount();
  return timeGetTime();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  count->QuadPart = clock::IsVirtual() ? clock::NowTicks() : os_clock::Counter();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  frequency->QuadPart = clock::IsVirtual() ? clock::kVirtualFrequency : os_clock::Frequency();
  return TRUE;
}

}  // namespace plat
