// Resources: the host document's through the host's resource callbacks, and the module's
// own (string table and typed resources) copied into new handles.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

std::int16_t ResourceCount(const host::ResourceProcs* procs, host::ResType type);
host::Handle ResourceGet(const host::ResourceProcs* procs, host::ResType type, std::int16_t index);
void ResourceDelete(const host::ResourceProcs* procs, host::ResType type, std::int16_t index);
host::OSErr ResourceAdd(const host::ResourceProcs* procs, host::ResType type, host::Handle data);

inline constexpr host::ResType kStringResourceType = host::FourCC("STR ");

// A new handle (through `handle_procs`, or a fallback handle) holding the module's
// resource: for 'STR ' the string as {length, characters, NUL}, else the resource "#id" of
// the type's four characters, copied whole. *size is its size, 0 when there is none.
host::Handle LoadResourceHandle(const host::HandleProcs* handle_procs, host::ResType type, std::int16_t id,
                                std::int32_t* size);
void LoadPStringResource(std::int16_t id, unsigned char* s);

void FourCharCodeToText(host::ResType code, char* buffer);
host::ResType TextToFourCharCode(const char* text);
