// Process services on POSIX: process and thread ids, debugger output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/detail/debug_output_capture.h"
#include "platform/sync.h"

namespace plat {

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

void OutputDebugStringA(const char* text) {
  if (text == nullptr || debug_output_test::detail::Capture(text)) return;
  const char* enabled = std::getenv(kDebugOutputVariable);
  if (enabled != nullptr && *enabled != '\0') std::fputs(text, stderr);
}

}  // namespace plat
