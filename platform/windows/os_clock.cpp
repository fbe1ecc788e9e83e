// The operating system's clock on Windows.
#include "platform/detail/os_clock.h"

#include "platform/windows/windows_api.h"
#include <mmsystem.h>

namespace plat::os_clock {

// Each function is one direct system call. Milliseconds and TickCount are 32-bit and wrap to zero
// after about 49.7 days.
void Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

DWORD Milliseconds() { return ::timeGetTime(); }

DWORD TickCount() { return ::GetTickCount(); }

std::int64_t Counter() {
  ::LARGE_INTEGER count;
  return ::QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

// Counts per second: a Counter difference divided by this gives seconds. Zero means the query
// failed.
std::int64_t Frequency() {
  ::LARGE_INTEGER frequency;
  return ::QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

}  // namespace plat::os_clock
