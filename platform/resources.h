// Resources of a module: the bytes the resource compiler produced from the module's .rc.
// On Windows they are the DLL's resource section; on Linux the same compiled .res file is
// embedded in the module and read here, so both builds see the same bytes.
#pragma once

#include "platform/types.h"

namespace plat {

// A resource name or type is either a text or a small integer id (MAKEINTRESOURCE).
inline const char* MAKEINTRESOURCEA(WORD id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char* name) {
  return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

inline const char* const RT_DIALOG = MAKEINTRESOURCEA(5);
inline const char* const RT_STRING = MAKEINTRESOURCEA(6);
inline const char* const RT_VERSION = MAKEINTRESOURCEA(16);
inline const char* const RT_MANIFEST = MAKEINTRESOURCEA(24);

using HRSRC = void*;

HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes (LoadResource and LockResource in one step); null when absent.
const void* LoadResourceBytes(HMODULE module, HRSRC resource);

// String-table text converted to the ANSI code page (Windows-1252), NUL-terminated and
// cut to size - 1; answers the characters copied, 0 when the string is absent.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);

}  // namespace plat
