// The operating system's clock, behind the one clock's real mode (platform/clock.h).
// Internal to the platform layer: posix/os_clock.cpp and windows/os_clock.cpp define it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat::os_clock {

void Sleep(DWORD milliseconds);
DWORD Milliseconds();  // timeGetTime
DWORD TickCount();     // GetTickCount
std::int64_t Counter();
std::int64_t Frequency();

}  // namespace plat::os_clock
