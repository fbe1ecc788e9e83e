// The one time source. Sleep, waits with time-outs, tick counts and the performance
// counter all read it. In virtual mode (tests and the simulated card) time stands still
// until something sleeps or waits: a sleep or a timed-out wait advances it at once, and
// the simulated card's frames and interrupts fall due on it.
#pragma once

#include "platform/types.h"

namespace plat {

// Virtual mode: returns at once with the clock moved forward by `milliseconds` (INFINITE
// blocks for real, as on Windows). Real mode: sleeps.
void Sleep(DWORD milliseconds);
// Milliseconds, wrapping at 2^32. Both read the same clock.
DWORD timeGetTime();
DWORD GetTickCount();
// FALSE with ERROR_INVALID_PARAMETER for a null argument.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Control of the clock for tests and the simulator.
namespace clock {

// Ticks per second of the performance counter in virtual mode.
inline constexpr std::int64_t kVirtualFrequency = 10'000'000;
inline constexpr std::int64_t kTicksPerMillisecond = kVirtualFrequency / 1000;

// The mode the clock starts in. Defined by the stand-ins linked in: true in builds that
// link the simulated card (vyx_platform_sim), false in the product (vyx_platform_win).
bool StartsVirtual();

bool IsVirtual();
// Switches between the virtual clock and the operating system's clock. Builds that link
// the simulated card start virtual; the product starts real.
void SetVirtual(bool is_virtual);
// Virtual time since the clock started, in counter ticks (kVirtualFrequency per second).
// Starts at 0; reads the virtual clock in either mode.
std::int64_t NowTicks();
// Moves virtual time forward; waiters and due callbacks see the new time. No effect in real
// mode. The move stops at every scheduled wake on the way, calling the listeners there.
void Advance(std::int64_t ticks);
void AdvanceMilliseconds(DWORD milliseconds);

// A callback the simulator registers to learn that virtual time moved (frames and
// interrupts fall due). Called with the new time, outside the clock's own lock, every time
// virtual time moves: one call per listener and step, one step at a time, in time order.
// A listener may signal events, schedule wakes, add or remove listeners; it must not wait
// for a thread that is itself sleeping or waiting on the clock. After RemoveTimeListener
// returns, the listener is not called again (unless the caller is itself a listener); it
// waits for a step running on another thread to end, so do not call it while holding a
// lock that a listener takes.
using TimeListener = void (*)(void* context, std::int64_t now_ticks);
void AddTimeListener(TimeListener listener, void* context);
void RemoveTimeListener(TimeListener listener, void* context);

// Asks that virtual time stop at `at_ticks` on its way forward, so that a sleep or a timed
// wait passing that time calls the listeners there and a wait re-checks its object. A wake
// at or before the present time has no effect. Each call adds one wake; CancelWake removes
// one wake at exactly that time (if any).
void ScheduleWake(std::int64_t at_ticks);
void CancelWake(std::int64_t at_ticks);

}  // namespace clock
}  // namespace plat
