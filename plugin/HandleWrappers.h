// Handles through the host's handle callbacks when they can be used, else through the
// module's fallback handles; and the small routines built on them.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

plat::host::Handle HandleNew(const plat::host::HandleProcs* procs, std::int32_t size);
// A null handle is nothing to dispose of.
void HandleDispose(const plat::host::HandleProcs* procs, plat::host::Handle handle);
plat::host::Ptr HandleLock(const plat::host::HandleProcs* procs, plat::host::Handle handle, bool move_high);
void HandleUnlock(const plat::host::HandleProcs* procs, plat::host::Handle handle);
std::int32_t HandleGetSize(const plat::host::HandleProcs* procs, plat::host::Handle handle);
// Answers the host's or the fallback's error; a failed resize keeps the old contents.
plat::host::OSErr HandleSetSize(const plat::host::HandleProcs* procs, plat::host::Handle handle, std::int32_t size);

// The address the handle's master pointer holds.
void* HandleDeref(plat::host::Handle handle);
// At most length - 1 bytes and a NUL; nothing at all for a zero length.
void HandleToCString(const plat::host::HandleProcs* procs, plat::host::Handle handle, char* buffer, std::int32_t length);
void HandleToPString(const plat::host::HandleProcs* procs, plat::host::Handle handle, unsigned char* s);
// A new handle holding a copy of `size` bytes; null when it cannot be made or filled.
plat::host::Handle HandleNewWithBytes(const plat::host::HandleProcs* procs, const void* bytes, std::int32_t size);
// A new handle holding the characters; null when it cannot be made or filled.
plat::host::Handle CStringToHandle(const plat::host::HandleProcs* procs, const char* text);
plat::host::Handle PStringToHandle(const plat::host::HandleProcs* procs, const unsigned char* s);
// The three big-endian int32 at the handle's start; all 0 when it holds fewer than 12 bytes.
void HandleReadThreeInts(const plat::host::HandleProcs* procs, plat::host::Handle handle, std::int32_t* a, std::int32_t* b,
                         std::int32_t* c);
// The three values as "a.b.c".
void HandleToVersionText(const plat::host::HandleProcs* procs, plat::host::Handle handle, unsigned char* s);
// Appends the source's bytes to *target (a new handle when *target is null). A resize that
// fails copies nothing and answers its error.
plat::host::OSErr HandleAppend(const plat::host::HandleProcs* procs, plat::host::Handle* target, plat::host::Handle source);
// HandleAppend into a target that is still null; paramErr otherwise.
plat::host::OSErr HandleCopyNew(const plat::host::HandleProcs* procs, plat::host::Handle* target, plat::host::Handle source);
