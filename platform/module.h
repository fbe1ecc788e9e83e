// Module handles, dynamic loading, and the few file-system look-ups that loading by full
// path needs.
#pragma once

#include "platform/types.h"

namespace plat {

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

inline constexpr DWORD MAX_PATH = 260;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Null asks for the main program.
HMODULE GetModuleHandleA(const char* name);
// The module that contains `address` (the plug-in asks for its own with a function of its own).
HMODULE ModuleFromAddress(const void* address);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

DWORD GetSystemDirectoryA(char* buffer, UINT size);
DWORD GetFileAttributesA(const char* path);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

}  // namespace plat
