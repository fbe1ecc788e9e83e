/*
 * Allocates, resizes and frees handles made of two locked global blocks, a master block that
 * points to a data block. The block helpers hand out addresses rather than memory handles and
 * recover the memory handle from the address when they need it. Creation tags the master, and the
 * operations that touch a handle's data first check that tag through IsFallbackHandle. Failures of
 * creating, sizing and disposing are left in one shared error variable, to be read before the next
 * such call resets it.
 */
#include "plugin/FallbackHandle.h"

#include <cstring>
#include <limits>

#include "platform/host/results.h"
#include "platform/memory.h"

std::int16_t gFallbackHandleError = 0;

namespace {

// Zero-filling applies to new blocks and also to the bytes a resize adds.
constexpr plat::UINT kBlockFlags = plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT;
constexpr std::size_t kMasterSize = 12;
// The eight bytes before the tag leave room for a data address of either 4 or 8 bytes.
constexpr std::size_t kTagOffset = 8;
constexpr char kTag[4] = {'O', 'T', 'O', 'F'};

// Answers a reference, so assigning to it rewrites the address stored at the start of the master
// block.
void*& DataAddress(plat::host::Handle handle) { return *reinterpret_cast<void**>(handle); }

}  // namespace

bool IsFallbackHandle(plat::host::Handle handle) {
  if (handle == nullptr) return false;
  plat::HGLOBAL master = plat::GlobalHandle(handle);
  // The size is tested before the tag is read, because a shorter block would be read past its end.
  if (master == nullptr || plat::GlobalSize(master) < kMasterSize) return false;
  return std::memcmp(reinterpret_cast<const char*>(handle) + kTagOffset, kTag, sizeof kTag) == 0;
}

void* NewLockedBlock(std::int32_t size) {
  if (size < 0) return nullptr;
  plat::HGLOBAL memory = plat::GlobalAlloc(kBlockFlags, static_cast<plat::SIZE_T>(size));
  if (memory == nullptr) return nullptr;
  void* address = plat::GlobalLock(memory);
  // The caller would get only the address, so a block that cannot be locked has to be freed here
  // or it would be lost.
  if (address == nullptr) plat::GlobalFree(memory);
  return address;
}

void* NewLockedBlockEntry(std::int32_t size) { return NewLockedBlock(size); }
void* NewLockedBlockEntry2(std::int32_t size) { return NewLockedBlock(size); }

void FreeLockedBlock(void* address) {
  if (address == nullptr) return;
  plat::HGLOBAL memory = plat::GlobalHandle(address);
  if (memory == nullptr) return;
  plat::GlobalUnlock(memory);
  plat::GlobalFree(memory);
}

void FreeLockedBlockEntry(void* address) { FreeLockedBlock(address); }

std::int32_t LockedBlockSize(const void* address) {
  if (address == nullptr) return 0;
  plat::HGLOBAL memory = plat::GlobalHandle(address);
  if (memory == nullptr) return 0;
  const plat::SIZE_T size = plat::GlobalSize(memory);
  // The size is capped at 2147483647 so that a larger block does not turn into a negative number.
  return size > static_cast<plat::SIZE_T>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(size);
}

void* GlobalHandleOf(const void* address) { return plat::GlobalHandle(address); }
void* GlobalLockBlock(void* memory) { return plat::GlobalLock(memory); }
int GlobalUnlockBlock(void* memory) { return plat::GlobalUnlock(memory); }
void DoNothing() {}

plat::host::Handle FallbackHandleNew(std::int32_t size) {
  gFallbackHandleError = plat::host::noErr;
  void* master = NewLockedBlock(static_cast<std::int32_t>(kMasterSize));
  // The data block is tried only once the master exists, so the single null test below covers both
  // failures, and FreeLockedBlock accepts the null master.
  void* data = master != nullptr ? NewLockedBlock(size) : nullptr;
  if (data == nullptr) {
    FreeLockedBlock(master);
    gFallbackHandleError = plat::host::memFullErr;
    return nullptr;
  }
  auto handle = static_cast<plat::host::Handle>(master);
  DataAddress(handle) = data;
  // From here on IsFallbackHandle accepts the block; the data address is already in place by then.
  std::memcpy(static_cast<char*>(master) + kTagOffset, kTag, sizeof kTag);
  return handle;
}

plat::host::Handle FallbackHandleNewEntry(std::int32_t size) { return FallbackHandleNew(size); }

std::int32_t FallbackHandleGetSize(plat::host::Handle handle) {
  gFallbackHandleError = plat::host::noErr;
  if (!IsFallbackHandle(handle) || plat::GlobalHandle(DataAddress(handle)) == nullptr) {
    gFallbackHandleError = plat::host::nilHandleErr;
    return 0;
  }
  return LockedBlockSize(DataAddress(handle));
}

void FallbackHandleSetSize(plat::host::Handle handle, std::int32_t size) {
  gFallbackHandleError = plat::host::noErr;
  if (!IsFallbackHandle(handle)) {
    gFallbackHandleError = plat::host::memWZErr;
    return;
  }
  plat::HGLOBAL memory = plat::GlobalHandle(DataAddress(handle));
  // A moveable block of 0 bytes has no address for the master block to hold: refused, as a
  // new handle of 0 bytes is, so that the handle keeps its block.
  if (memory == nullptr || size <= 0) {
    // A data address that belongs to no global block is a bad handle (memWZErr); a size of 0 or
    // less is answered as lack of memory.
    gFallbackHandleError = memory == nullptr ? plat::host::memWZErr : plat::host::memFullErr;
    return;
  }
  // The block is unlocked so that the reallocation may move it. Addresses obtained from
  // FallbackHandleLock before a resize must therefore be fetched again afterwards.
  plat::GlobalUnlock(memory);
  plat::HGLOBAL resized = plat::GlobalReAlloc(memory, static_cast<plat::SIZE_T>(size), kBlockFlags);
  if (resized == nullptr) {
    // Keep the old block, locked again; its contents are untouched.
    DataAddress(handle) = plat::GlobalLock(memory);
    gFallbackHandleError = plat::host::memFullErr;
    return;
  }
  void* address = plat::GlobalLock(resized);
  if (address == nullptr) gFallbackHandleError = plat::host::memFullErr;
  DataAddress(handle) = address;
}

void FallbackHandleDispose(plat::host::Handle handle) {
  gFallbackHandleError = plat::host::noErr;
  if (!IsFallbackHandle(handle)) {
    // Null, or a block that is not ours (a host's handle): never hand it to the free.
    gFallbackHandleError = plat::host::nilHandleErr;
    return;
  }
  // The data block goes first, while the master that holds its address can still be read.
  FreeLockedBlock(DataAddress(handle));
  // The tag is wiped before the master is freed, so that leftover memory does not pass for a live
  // handle.
  std::memset(reinterpret_cast<char*>(handle) + kTagOffset, 0, sizeof kTag);
  FreeLockedBlock(handle);
}

plat::host::Ptr FallbackHandleLock(plat::host::Handle handle) {
  return IsFallbackHandle(handle) ? static_cast<plat::host::Ptr>(DataAddress(handle)) : nullptr;
}

void FallbackHandleUnlock(plat::host::Handle) {
  // The data block stays locked until a resize or the dispose.
}

plat::host::Handle FallbackHandleFromBlock(void* const* block) {
  if (block == nullptr || *block == nullptr || plat::GlobalHandle(*block) == nullptr) return nullptr;
  // This is the size of the allocation, which Windows may have rounded up, so the copy can be a
  // little longer than the size first asked for.
  const std::int32_t size = LockedBlockSize(*block);
  plat::host::Handle handle = FallbackHandleNew(size);
  if (handle != nullptr) std::memcpy(DataAddress(handle), *block, static_cast<std::size_t>(size));
  return handle;
}

// Locking and unlocking do not touch this value, so it still describes the last operation that set
// it.
std::int16_t FallbackHandleLastError() { return gFallbackHandleError; }
