// The calling thread's last error.
#include "platform/types.h"

#include "platform/windows/windows_api.h"

plat::DWORD plat::GetLastError() { return ::GetLastError(); }

void plat::SetLastError(DWORD code) { ::SetLastError(code); }
