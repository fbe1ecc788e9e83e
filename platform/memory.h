// Windows global memory: moveable blocks with lock counts, reallocation, and look-ups of
// the size and of the handle behind a locked address.
//
// The rules both builds follow:
// - A GMEM_FIXED block's handle is its address. A GMEM_MOVEABLE block's handle is not an
//   address; GlobalLock answers the address and counts the lock, GlobalUnlock answers TRUE
//   while locks remain, FALSE (ERROR_SUCCESS) at the last one, FALSE (ERROR_NOT_LOCKED)
//   when it was not locked. Fixed blocks keep no count: GlobalUnlock answers TRUE.
// - A moveable block of 0 bytes exists but has no memory: GlobalLock answers null
//   (ERROR_DISCARDED).
// - GlobalReAlloc keeps the contents up to the smaller size; with GMEM_ZEROINIT the grown
//   part is zero-filled. A moveable block may move when it is unlocked or when the flags
//   hold GMEM_MOVEABLE (its handle stays); otherwise, and for a fixed block without
//   GMEM_MOVEABLE, only a shrink in place succeeds. A fixed block that moves gets a new
//   handle (its new address). A failed reallocation leaves the block as it was.
// - Off Windows a moveable block moves on every reallocation, so that a stale address
//   faults, and bytes not zero-filled start as 0xCD.
// - A null, freed or unknown handle fails: null or 0 with ERROR_INVALID_HANDLE; GlobalFree
//   answers the handle it could not free (and null for null).
#pragma once

#include "platform/types.h"

namespace plat {

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);  // null on success, as Windows answers
// The handle of the block that starts at `locked_address`; null for any other address.
HGLOBAL GlobalHandle(const void* locked_address);
SIZE_T GlobalSize(HGLOBAL memory);

namespace memory_test {
// Makes the next `count` allocations or reallocations of global memory fail with
// ERROR_NOT_ENOUGH_MEMORY, in both builds (a failed reallocation leaves its block as it
// was). A count of 0 or less ends a pending failure run.
void FailNextAllocations(int count);
// Number of global blocks currently allocated (for leak checks in tests).
int LiveBlocks();
}  // namespace memory_test

}  // namespace plat
