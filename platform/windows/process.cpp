// Process services: environment, process and thread ids, debugger output (which tests can capture).
#include "platform/detail/debug_output_capture.h"
#include "platform/sync.h"
#include "platform/windows/windows_api.h"

namespace plat {

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
  return ::GetEnvironmentVariableA(name, buffer, size);
}

BOOL SetEnvironmentVariableA(const char* name, const char* value) { return ::SetEnvironmentVariableA(name, value); }

DWORD GetCurrentProcessId() { return ::GetCurrentProcessId(); }

DWORD GetCurrentThreadId() { return ::GetCurrentThreadId(); }

void OutputDebugStringA(const char* text) {
  if (text == nullptr || debug_output_test::detail::Capture(text)) return;
  ::OutputDebugStringA(text);
}

}  // namespace plat
