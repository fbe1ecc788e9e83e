/*
 * Formats a message into a fixed buffer, trims trailing white space, ends the line with CR LF and
 * passes it to the debugger.
 */
#include "system/VYXDebugger.h"

#include <cstdio>

#include "platform/sync.h"

namespace {

// White space as the C locale has it, whatever the process locale.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::size_t FormatDebuggerLine(char (&buffer)[kDebuggerBufferSize], const char* format,
                               std::va_list args) {
  std::size_t length = 0;
  if (format != nullptr) {
    const int written = std::vsnprintf(buffer, kDebuggerMaxText + 1, format, args);
    // vsnprintf returns the length the whole text would need, so a cut message counts as
    // kDebuggerMaxText characters; an error or an empty result leaves length 0 and only the line
    // end.
    if (written > 0) {
      length = static_cast<std::size_t>(written) < kDebuggerMaxText
                   ? static_cast<std::size_t>(written)
                   : kDebuggerMaxText;
    }
  }
  while (length > 0 && IsWhiteSpace(buffer[length - 1])) --length;
  buffer[length++] = '\r';
  buffer[length++] = '\n';
  buffer[length] = '\0';
  return length;
}

void PrintToDebugger(const char* format, ...) {
  char buffer[kDebuggerBufferSize];
  std::va_list args;
  va_start(args, format);
  FormatDebuggerLine(buffer, format, args);
  va_end(args);
  plat::OutputDebugStringA(buffer);
}
