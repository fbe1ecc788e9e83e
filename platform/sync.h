// Kernel objects and process services: events, mutexes, waits, handles, environment,
// process id, atomic increment and debugger output. Waits with a time-out run on the one clock
// (platform/clock.h): in virtual mode a wait that times out advances the clock by its
// time-out at once instead of blocking.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080u;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Every call that takes a handle checks it: a null, closed or unknown handle (or one of the
// wrong kind) fails with ERROR_INVALID_HANDLE (a wait answers WAIT_FAILED). Off Windows
// handle values are never reused; Windows may give a closed handle's value to a new object.
// A named mutex or event is one object for every caller that names it: a create that finds
// the name answers a new handle to the existing object with ERROR_ALREADY_EXISTS (its
// initial owner or state is then ignored), a name held by the other kind fails with
// ERROR_INVALID_HANDLE, and the name lives while a handle to the object is open. Off Windows
// names reach the callers of this process only.

// Mutex: recursive for its owner thread; a release by another thread fails with
// ERROR_NOT_OWNER; a mutex whose owner thread ended is handed to the next waiter with
// WAIT_ABANDONED (the waiter then owns it).
HANDLE CreateMutexA(void* security_attributes, BOOL initial_owner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateEventA(void* security_attributes, BOOL manual_reset, BOOL initial_state, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Time-out 0 answers at once. In virtual mode a finite time-out advances the clock (stopping
// at each scheduled wake to re-check the object) until the object is signalled or the
// time-out has passed; INFINITE blocks for real until another thread signals or releases
// the object. In real mode the wait is real.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// The process's environment. GetEnvironmentVariableA copies the value and its NUL into the
// buffer and answers its length without the NUL; for a buffer too small (or null) it answers
// the size the value needs with its NUL and copies nothing; for an absent variable 0 with
// ERROR_ENVVAR_NOT_FOUND. SetEnvironmentVariableA with a null value removes the variable.
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
BOOL SetEnvironmentVariableA(const char* name, const char* value);

// A second handle to the object behind `source`, in the calling process: both processes must
// be GetCurrentProcess(), and only DUPLICATE_SAME_ACCESS is supported. The object lives until
// its last handle is closed.
inline constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002u;
HANDLE GetCurrentProcess();
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD desired_access, BOOL inherit, DWORD options);

DWORD GetCurrentProcessId();

// Opens the process `process_id` for `desired_access` (the system asks for READ_CONTROL to
// learn whether a process lives); close the handle with CloseHandle. Null on failure with
// GetLastError: ERROR_INVALID_PARAMETER when no process has the id (0 included),
// ERROR_ACCESS_DENIED when it runs but may not be opened. The product forwards to Windows;
// every build that links the simulated machine answers from its process table
// (platform/sim/driver/processes.h), where the calling process always runs.
inline constexpr DWORD READ_CONTROL = 0x00020000u;
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);
DWORD GetCurrentThreadId();
LONG InterlockedIncrement(volatile LONG* addend);

// Text for a debugger. Off Windows it goes to stderr when the environment variable
// VYX_DEBUG_OUTPUT is set (not empty), and nowhere otherwise.
void OutputDebugStringA(const char* text);
inline constexpr const char* kDebugOutputVariable = "VYX_DEBUG_OUTPUT";

namespace kernel_objects_test {
// Events that exist (have at least one open handle), created through CreateEventA. Both
// builds count them, so a test can show that nothing leaks an event (on Windows a named
// event opened a second time counts twice).
int LiveEvents();
// The next `count` CreateEventA calls fail with ERROR_NOT_ENOUGH_MEMORY (0 ends the fault).
void FailEventCreation(int count);
}  // namespace kernel_objects_test

namespace debug_output_test {
// While capturing, the texts passed to OutputDebugStringA are recorded (in order) instead
// of being output, in both builds. StopCapture answers them and ends the capture.
void StartCapture();
std::vector<std::string> StopCapture();
}  // namespace debug_output_test

}  // namespace plat
