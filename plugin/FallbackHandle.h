// Handles of the module's own over Windows global memory, for hosts without usable handle
// callbacks. A fallback handle is the address of a locked 12-byte master block: the
// address of its data block (locked for the handle's whole life), then the tag "OTOF".
#pragma once

#include <cstdint>

#include "platform/host/types.h"

// The last error of the fallback routines: 0, memFullErr, nilHandleErr or memWZErr.
extern std::int16_t gFallbackHandleError;

plat::host::Handle FallbackHandleNew(std::int32_t size);
plat::host::Handle FallbackHandleNewEntry(std::int32_t size);
std::int32_t FallbackHandleGetSize(plat::host::Handle handle);
// On failure the handle keeps its old data block, contents and address.
void FallbackHandleSetSize(plat::host::Handle handle, std::int32_t size);
void FallbackHandleDispose(plat::host::Handle handle);
plat::host::Ptr FallbackHandleLock(plat::host::Handle handle);
void FallbackHandleUnlock(plat::host::Handle handle);
// A new fallback handle holding a copy of the locked global block at *block.
plat::host::Handle FallbackHandleFromBlock(void* const* block);
std::int16_t FallbackHandleLastError();
// True when `handle` is a master block of ours (a global block carrying the tag).
bool IsFallbackHandle(plat::host::Handle handle);

// Helpers over locked global-memory blocks.
void* NewLockedBlock(std::int32_t size);
void* NewLockedBlockEntry(std::int32_t size);
void* NewLockedBlockEntry2(std::int32_t size);
void FreeLockedBlock(void* address);
void FreeLockedBlockEntry(void* address);
std::int32_t LockedBlockSize(const void* address);
void* GlobalHandleOf(const void* address);
void* GlobalLockBlock(void* memory);
int GlobalUnlockBlock(void* memory);
void DoNothing();
