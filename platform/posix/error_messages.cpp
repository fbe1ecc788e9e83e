// FormatMessageA and LocalFree on POSIX: the texts Windows gives for the error codes that
// the platform layer and the simulated driver answer.
#include "platform/error_messages.h"

#include <cstdlib>
#include <cstring>

#include "platform/detail/fail.h"

namespace plat {
namespace {

struct ErrorText {
  DWORD code;
  const char* text;
};

// Each text keeps its closing "\r\n", which counts in the length FormatMessageA answers. None
// holds a % insert, so FORMAT_MESSAGE_IGNORE_INSERTS makes no difference to the result.
constexpr ErrorText kErrorTexts[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {21, "The device is not ready.\r\n"},
    {31, "A device attached to the system is not functioning.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {50, "The request is not supported.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {170, "The requested resource is in use.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {259, "No more data is available.\r\n"},
    {487, "Attempt to access invalid address.\r\n"},
    {1167, "The device is not connected.\r\n"},
    {1168, "Element not found.\r\n"},
    {1170, "The property set specified does not exist on the object.\r\n"},
};

constexpr DWORD kSupportedFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

}  // namespace

// Looks the code up in kErrorTexts and hands back a heap copy that the caller must release with
// LocalFree. Source, language, size and arguments have no effect.
DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD message_id, DWORD /*language_id*/, char* buffer,
                     DWORD /*size*/, va_list* /*arguments*/) {
  const DWORD needed = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;
  // Both needed flags must be set and no unsupported one; a call that wants the text written
  // straight into its own buffer is refused here, since below a pointer is stored there.
  if ((flags & needed) != needed || (flags & ~kSupportedFlags) != 0 || buffer == nullptr) {
    return detail::Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  }
  for (const ErrorText& row : kErrorTexts) {
    if (row.code != message_id) continue;
    const std::size_t length = std::strlen(row.text);
    char* text = static_cast<char*>(std::malloc(length + 1));
    if (text == nullptr) return detail::Fail(ERROR_NOT_ENOUGH_MEMORY, DWORD{0});
    // The extra byte carries the NUL: code 5 has 19 characters, so 20 bytes are copied and 19 is
    // answered.
    std::memcpy(text, row.text, length + 1);
    std::memcpy(buffer, &text, sizeof text);  // `buffer` is the address of the caller's char*
    return static_cast<DWORD>(length);
  }
  // A code without a row leaves the caller's pointer unwritten, so only a nonzero answer means
  // there is text to free.
  return detail::Fail(ERROR_MR_MID_NOT_FOUND, DWORD{0});
}

// Pairs with the malloc in FormatMessageA; null is accepted and does nothing. The null answer
// means success.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

}  // namespace plat
