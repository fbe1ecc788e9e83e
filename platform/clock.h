// The one time source. Sleep, waits with time-outs, tick counts and the performance
// counter all read it. In virtual mode (tests and the simulated card) time stands still
// until something sleeps or waits: a sleep or a timed-out wait advances it at once, and
// the simulated card's frames and interrupts fall due on it.
#pragma once

#include "platform/types.h"

namespace plat {

void Sleep(DWORD milliseconds);
DWORD timeGetTime();
DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Control of the clock for tests and the simulator.
namespace clock {

// Ticks per second of the performance counter in virtual mode.
inline constexpr std::int64_t kVirtualFrequency = 10'000'000;

bool IsVirtual();
// Switches between the virtual clock and the operating system's clock. Builds that link
// the simulated card start virtual; the product starts real.
void SetVirtual(bool is_virtual);
// Virtual time since the clock started, in counter ticks (kVirtualFrequency per second).
std::int64_t NowTicks();
// Moves virtual time forward; waiters and due callbacks see the new time. No effect in real mode.
void Advance(std::int64_t ticks);
void AdvanceMilliseconds(DWORD milliseconds);

// A callback the simulator registers to learn that virtual time moved (frames and
// interrupts fall due). Called with the new time, outside the clock's own lock.
using TimeListener = void (*)(void* context, std::int64_t now_ticks);
void AddTimeListener(TimeListener listener, void* context);
void RemoveTimeListener(TimeListener listener, void* context);

}  // namespace clock
}  // namespace plat
