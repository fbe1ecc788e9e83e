// Module handles, dynamic loading, and the few file-system look-ups that loading by full
// path needs.
//
// Off Windows a module handle is the address at which the module is mapped, as on Windows,
// so that the handle LoadLibraryA answers equals the one found from an address inside the
// module. Paths may use '\' as on Windows: off Windows it stands for '/', and a drive
// ("c:\...") for the root.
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
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Null asks for the main program. A name finds a module already loaded (by the path it was
// loaded with); null with ERROR_MOD_NOT_FOUND when there is none.
HMODULE GetModuleHandleA(const char* name);
// The module that contains `address` (the plug-in asks for its own with a function of its
// own); null with ERROR_MOD_NOT_FOUND for an address in no module.
HMODULE ModuleFromAddress(const void* address);
// The module's full path (null: the main program), NUL-terminated; answers its length. A
// path that does not fit is cut to size - 1 characters and the answer is `size`, with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// Loads the module at `path` (off Windows: dlopen of that path, every symbol bound now and
// kept local). Null with ERROR_MOD_NOT_FOUND when there is no such file, with another
// error when the file is no module for this system. On Windows the modules that a module
// loaded by its full path needs are looked up in its own folder and the system's folders
// only, never in the current directory or along PATH, where anyone could plant one.
HMODULE LoadLibraryA(const char* path);
// An entry point the module itself exports (not one of the modules it uses); null with
// ERROR_PROC_NOT_FOUND. Off Windows only names are looked up, no ordinals.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Releases one load of LoadLibraryA.
BOOL FreeLibrary(HMODULE module);

// The system's library directory: off Windows the fixed directory "/usr/lib". Like
// GetCurrentDirectoryA it answers the length copied, or, when `buffer` is null or too
// small, the size needed including the NUL (the buffer left alone).
DWORD GetSystemDirectoryA(char* buffer, UINT size);
// FILE_ATTRIBUTE_DIRECTORY for a directory. A regular file has neither that bit nor
// FILE_ATTRIBUTE_DEVICE (Windows often answers FILE_ATTRIBUTE_ARCHIVE for one, POSIX answers
// FILE_ATTRIBUTE_NORMAL); other kinds of file answer FILE_ATTRIBUTE_DEVICE off Windows.
// INVALID_FILE_ATTRIBUTES when absent (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND).
DWORD GetFileAttributesA(const char* path);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

// True when `attributes` (from GetFileAttributesA) describe a regular file.
inline bool IsRegularFileAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace plat
