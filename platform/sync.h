// Kernel objects and process services: events, mutexes, waits, handles, process id,
// atomic increment and debugger output. Waits with a time-out run on the one clock
// (platform/clock.h): in virtual mode a wait that times out advances the clock by its
// time-out at once instead of blocking.
#pragma once

#include "platform/types.h"

namespace plat {

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080u;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Mutex: recursive for its owner thread; a release by another thread fails; a mutex whose
// owner thread ended is handed to the next waiter with WAIT_ABANDONED.
HANDLE CreateMutexA(void* security_attributes, BOOL initial_owner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateEventA(void* security_attributes, BOOL manual_reset, BOOL initial_state, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
LONG InterlockedIncrement(volatile LONG* addend);

void OutputDebugStringA(const char* text);

}  // namespace plat
