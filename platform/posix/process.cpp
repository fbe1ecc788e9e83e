// Process services on POSIX: environment, process and thread ids, debugger output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/detail/debug_output_capture.h"
#include "platform/detail/fail.h"
#include "platform/sync.h"

namespace plat {
namespace {

// getenv's answer stays valid only until the next change: reads and changes take turns.
std::mutex& EnvironmentLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// Answers the length without the NUL when the value was copied, and the size needed with the NUL
// when it was not: "abc" gives 4 for a size of 3, and 3 for a size of 4. An empty value that fits
// gives 0 too, but without an error being reported.
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
  if (name == nullptr) return detail::Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  std::lock_guard guard(EnvironmentLock());
  const char* value = std::getenv(name);
  if (value == nullptr) return detail::Fail(ERROR_ENVVAR_NOT_FOUND, DWORD{0});
  const std::size_t length = std::strlen(value);
  if (buffer == nullptr || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}

// A null `value` removes the variable; an empty one keeps it, set to nothing.
BOOL SetEnvironmentVariableA(const char* name, const char* value) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
    return detail::Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  std::lock_guard guard(EnvironmentLock());
  const int failed = value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  // The checks above rule out a bad name, which leaves lack of memory as the cause.
  return failed == 0 ? TRUE : detail::Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

void OutputDebugStringA(const char* text) {
  if (text == nullptr || debug_output_test::detail::Capture(text)) return;
  char enabled[2] = {};
  // Any non-empty value switches the output on: "1" fits and gives 1, "yes" does not fit and gives
  // 4. The environment lock is free again before the text is written.
  if (GetEnvironmentVariableA(kDebugOutputVariable, enabled, sizeof enabled) != 0) std::fputs(text, stderr);
}

}  // namespace plat
