// FormatMessageA and LocalFree forward to Windows.
#include "platform/error_messages.h"

#include "platform/windows/windows_api.h"

namespace plat {

// Both calls hand their arguments to Windows unchanged. A message built with
// FORMAT_MESSAGE_ALLOCATE_BUFFER belongs to the caller, who releases it through LocalFree.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD message_id, DWORD language_id, char* buffer,
                     DWORD size, va_list* arguments) {
  return ::FormatMessageA(flags, source, message_id, language_id, buffer, size, arguments);
}

HLOCAL LocalFree(HLOCAL memory) { return ::LocalFree(memory); }

}  // namespace plat
