// Module handles, dynamic loading and file look-ups: the real calls, with null arguments
// refused before they reach Windows.
#include "platform/detail/fail.h"
#include "platform/module.h"
#include "platform/windows/windows_api.h"

namespace plat {

HMODULE GetModuleHandleA(const char* name) { return ::GetModuleHandleA(name); }

HMODULE ModuleFromAddress(const void* address) {
  ::HMODULE module = nullptr;
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  if (buffer == nullptr && size > 0) return detail::Fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
  const DWORD length = ::GetModuleFileNameA(static_cast<::HMODULE>(module), buffer, size);
  // Older Windows (and wine) leave a cut path without its NUL.
  if (size > 0 && length == size) buffer[size - 1] = '\0';
  return length;
}

namespace {

// "c:\..." or "\\server\...": a path that names one file whatever the current directory.
bool IsFullyQualified(const char* path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (separator(path[0]) && separator(path[1])) return true;
  const bool drive = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  return drive && path[1] == ':' && separator(path[2]);
}

}  // namespace

HMODULE LoadLibraryA(const char* path) {
  if (path == nullptr) return detail::Fail<HMODULE>(ERROR_INVALID_PARAMETER, nullptr);
  if (IsFullyQualified(path)) {
    ::HMODULE module =
        ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems without the restricted search refuse the flags; only then search as before.
    if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  }
  return ::LoadLibraryA(path);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr) return detail::Fail<FARPROC>(ERROR_INVALID_HANDLE, nullptr);
  return reinterpret_cast<FARPROC>(::GetProcAddress(static_cast<::HMODULE>(module), name));
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return detail::Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  return ::FreeLibrary(static_cast<::HMODULE>(module));
}

DWORD GetSystemDirectoryA(char* buffer, UINT size) { return ::GetSystemDirectoryA(buffer, size); }

DWORD GetFileAttributesA(const char* path) {
  if (path == nullptr) return detail::Fail<DWORD>(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
  return ::GetFileAttributesA(path);
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) { return ::GetCurrentDirectoryA(size, buffer); }

}  // namespace plat
