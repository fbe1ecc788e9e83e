// Resources: the host document's through the host's resource callbacks, and the module's
// own (string table and typed resources) copied into new handles.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

std::int16_t ResourceCount(const plat::host::ResourceProcs* procs, plat::host::ResType type);
plat::host::Handle ResourceGet(const plat::host::ResourceProcs* procs, plat::host::ResType type, std::int16_t index);
void ResourceDelete(const plat::host::ResourceProcs* procs, plat::host::ResType type, std::int16_t index);
plat::host::OSErr ResourceAdd(const plat::host::ResourceProcs* procs, plat::host::ResType type, plat::host::Handle data);

inline constexpr plat::host::ResType kStringResourceType = plat::host::FourCC("STR ");

// A new handle (through `handle_procs`, or a fallback handle) holding the module's
// resource: for 'STR ' the string as {length, characters, NUL}, else the resource "#id" of
// the type's four characters, copied whole. *size is its size, 0 when there is none.
plat::host::Handle LoadResourceHandle(const plat::host::HandleProcs* handle_procs, plat::host::ResType type, std::int16_t id,
                                std::int32_t* size);
void LoadPStringResource(std::int16_t id, unsigned char* s);

void FourCharCodeToText(plat::host::ResType code, char* buffer);
plat::host::ResType TextToFourCharCode(const char* text);
