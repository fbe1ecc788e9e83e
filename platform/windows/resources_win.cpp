// Resources on Windows: the module's resource section, through the Windows API.

#include "platform/resources.h"

#include "platform/windows/windows_api.h"

namespace plat {

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  return ::FindResourceA(static_cast<::HMODULE>(module), name, type);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (resource == nullptr) return 0;
  return ::SizeofResource(static_cast<::HMODULE>(module), static_cast<::HRSRC>(resource));
}

const void* LoadResourceBytes(HMODULE module, HRSRC resource) {
  if (resource == nullptr) return nullptr;
  ::HGLOBAL loaded = ::LoadResource(static_cast<::HMODULE>(module), static_cast<::HRSRC>(resource));
  return loaded == nullptr ? nullptr : ::LockResource(loaded);
}

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';  // an absent string leaves an empty text, as on POSIX
  return ::LoadStringA(static_cast<::HINSTANCE>(module), id, buffer, size);
}

}  // namespace plat
