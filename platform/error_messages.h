// The system's text for an error code, as FormatMessageA gives it, and LocalFree for the
// buffer it allocates. Only the form that takes the text from the system into a buffer the
// call allocates is supported: FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
// optionally with FORMAT_MESSAGE_IGNORE_INSERTS; `buffer` is then the address of a char*
// that receives the text. Off Windows the texts of the error codes the platform layer and
// the simulated driver answer are known (each ending in "\r\n", as Windows ends them); any
// other code has no text: 0 with ERROR_MR_MID_NOT_FOUND.
#pragma once

#include <cstdarg>

#include "platform/types.h"

namespace plat {

using HLOCAL = void*;

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100u;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200u;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000u;
// The user's default language.
inline constexpr DWORD LANG_USER_DEFAULT = 0x0400u;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// The length of the text without its NUL, or 0 on failure (GetLastError tells why).
DWORD FormatMessageA(DWORD flags, const void* source, DWORD message_id, DWORD language_id, char* buffer,
                     DWORD size, va_list* arguments);
// Frees a buffer that FormatMessageA allocated; null on success.
HLOCAL LocalFree(HLOCAL memory);

}  // namespace plat
