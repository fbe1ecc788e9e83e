// The virtual clock's side of a timed wait (platform/clock.h, platform/sync.h). Internal
// to the platform layer.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/sync.h"

namespace plat::clock::detail {

// Moves virtual time one step toward `deadline_ticks`: to the earliest scheduled wake
// before it, or to it, and calls the listeners there. Answers the time after the step
// (at least `deadline_ticks` once the deadline is reached).
std::int64_t AdvanceStep(std::int64_t deadline_ticks);

// A timed wait in virtual mode: `try_once()` polls the object without blocking and answers
// a wait result; WAIT_TIMEOUT means "not yet". Between polls the clock steps toward the
// deadline, so the object is re-checked after every scheduled wake.
template <class TryOnce>
DWORD WaitVirtually(DWORD milliseconds, TryOnce try_once) {
  const std::int64_t deadline = NowTicks() + std::int64_t{milliseconds} * kTicksPerMillisecond;
  for (;;) {
    const DWORD result = try_once();
    if (result != WAIT_TIMEOUT) return result;
    if (NowTicks() >= deadline) return WAIT_TIMEOUT;
    AdvanceStep(deadline);
  }
}

}  // namespace plat::clock::detail
