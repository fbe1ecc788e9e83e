// Text for an attached debugger, printf-style.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "system/VYXPrintf.h"

inline constexpr std::size_t kDebuggerBufferSize = 4096;
// Room for CR, LF and the terminating NUL after the text.
inline constexpr std::size_t kDebuggerMaxText = kDebuggerBufferSize - 3;

// Formats into the buffer (a longer text is cut at kDebuggerMaxText characters), removes
// trailing white space and appends CR LF and a NUL. Returns the length without the NUL. A null
// format is an empty text.
std::size_t FormatDebuggerLine(char (&buffer)[kDebuggerBufferSize], const char* format,
                               std::va_list args);

// Sends the formatted line to the debugger (OutputDebugStringA).
void PrintToDebugger(const char* format, ...) VYX_PRINTF_FORMAT(1, 2);
