/*
 * Reaches resources in two places: the host's, through its resource procedures, and the module's
 * own, copied into handles. The first four functions forward a call and answer a fallback when the
 * procedures are unavailable. LoadPStringResource builds on LoadResourceHandle, whose new handle
 * the caller has to dispose of.
 */
#include "plugin/ResourceWrappers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/resources.h"
#include "plugin/HandleWrappers.h"
#include "plugin/HostChecks.h"
#include "plugin/HostSuite.h"
#include "plugin/PString.h"

using namespace plat::host;

int16 ResourceCount(const ResourceProcs* procs, ResType type) {
  return ResourceProcsAvailable(procs) ? procs->countProc(type) : int16{0};
}

Handle ResourceGet(const ResourceProcs* procs, ResType type, int16 index) {
  return ResourceProcsAvailable(procs) ? procs->getProc(type, index) : nullptr;
}

void ResourceDelete(const ResourceProcs* procs, ResType type, int16 index) {
  if (ResourceProcsAvailable(procs)) procs->deleteProc(type, index);
}

OSErr ResourceAdd(const ResourceProcs* procs, ResType type, Handle data) {
  return ResourceProcsAvailable(procs) ? procs->addProc(type, data) : memFullErr;
}

void FourCharCodeToText(ResType code, char* buffer) {
  if (buffer == nullptr) return;
  // The high byte comes first: 0x41424344 gives "ABCD". The buffer needs 5 bytes, one for the NUL.
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  buffer[4] = 0;
}

ResType TextToFourCharCode(const char* text) {
  ResType code = 0;
  for (int i = 0; i < 4 && text != nullptr && text[i] != 0; ++i) {
    // A short text leaves the low bytes 0: "AB" gives 0x41420000. The unsigned char step keeps
    // characters above 127 from spreading sign bits over the code.
    code |= static_cast<ResType>(static_cast<unsigned char>(text[i])) << (24 - 8 * i);
  }
  return code;
}

Handle LoadResourceHandle(const HandleProcs* handle_procs, ResType type, int16 id, int32* size) {
  if (size != nullptr) *size = 0;
  plat::HINSTANCE module = GetModuleInstance(nullptr);
  if (type == kStringResourceType) {
    // Room for 254 characters and a NUL, so length + 2 stays within the 256 bytes below. A
    // four-character string makes a handle of 6 bytes.
    char text[255] = {};
    const int length = plat::LoadStringA(module, static_cast<plat::UINT>(static_cast<uint16>(id)), text, sizeof text);
    if (length <= 0) return nullptr;
    unsigned char bytes[256];
    bytes[0] = static_cast<unsigned char>(length);
    std::memcpy(bytes + 1, text, static_cast<std::size_t>(length));
    bytes[length + 1] = 0;
    Handle handle = HandleNewWithBytes(handle_procs, bytes, length + 2);
    if (handle != nullptr && size != nullptr) *size = length + 2;
    return handle;
  }
  char type_text[5];
  FourCharCodeToText(type, type_text);
  char name[16];
  // FindResourceA reads a name such as "#128" as the integer id 128.
  std::snprintf(name, sizeof name, "#%d", static_cast<int>(id));
  plat::HRSRC resource = plat::FindResourceA(module, name, type_text);
  if (resource == nullptr) return nullptr;
  const plat::DWORD resource_size = plat::SizeofResource(module, resource);
  const void* bytes = plat::LoadResourceBytes(module, resource);
  if (bytes == nullptr || resource_size > 0x7FFFFFFFu) return nullptr;
  Handle handle = HandleNewWithBytes(handle_procs, bytes, static_cast<int32>(resource_size));
  if (handle != nullptr && size != nullptr) *size = static_cast<int32>(resource_size);
  return handle;
}

void LoadPStringResource(int16 id, unsigned char* s) {
  // s keeps its old text when the string is missing or its handle cannot be locked.
  if (s == nullptr) return;
  int32 size = 0;
  Handle handle = LoadResourceHandle(nullptr, kStringResourceType, id, &size);
  if (handle == nullptr) return;
  const Ptr bytes = HandleLock(nullptr, handle, false);
  if (bytes != nullptr) {
    if (size > 1) {
      // The handle is laid out as a PString already: length, characters, NUL.
      PStringClear(s);
      // Start 1 skips the length byte, and the count is held to the size - 1 bytes after it.
      PStringAppend(s, bytes, 1, std::min<int32>(static_cast<unsigned char>(bytes[0]), size - 1));
    }
    HandleUnlock(nullptr, handle);
  }
  HandleDispose(nullptr, handle);
}
