// Windows global memory: moveable blocks with lock counts, reallocation, and look-ups of
// the size and of the handle behind a locked address.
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
HGLOBAL GlobalHandle(const void* locked_address);
SIZE_T GlobalSize(HGLOBAL memory);

namespace memory_test {
// Makes the next `count` allocations or reallocations of global memory fail (tests only;
// a no-op in the product build).
void FailNextAllocations(int count);
// Number of global blocks currently allocated (for leak checks in tests).
int LiveBlocks();
}  // namespace memory_test

}  // namespace plat
