// Version resources on Windows: the version API (version.dll).

#include "platform/version.h"

#include "platform/windows/windows_api.h"

namespace plat {

// A caller gets the size here, fills a buffer of that size with GetFileVersionInfoA, then reads
// values from it with VerQueryValueA. A size of 0 means failure.
DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle) {
  ::DWORD unused = 0;
  const ::DWORD size = ::GetFileVersionInfoSizeA(path, &unused);
  if (handle != nullptr) *handle = 0;
  return size;
}

BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data) {
  return ::GetFileVersionInfoA(path, handle, size, data);
}

BOOL VerQueryValueA(const void* block, const char* sub_block, void** value, UINT* length) {
  // Outputs are cleared before the checks, so a refused call leaves no stale pointer. A returned
  // value points into the block and lasts only as long as it.
  if (value != nullptr) *value = nullptr;
  if (length != nullptr) *length = 0;
  if (block == nullptr || sub_block == nullptr || value == nullptr || length == nullptr) return FALSE;
  return ::VerQueryValueA(block, sub_block, value, length);
}

}  // namespace plat
