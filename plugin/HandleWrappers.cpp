/*
 * Routes handle operations to the host's callbacks or to the fallback handles, and builds copying,
 * text conversion and appending on top of that choice. The choice is made anew in each call from
 * the table passed in, so a handle has to be used with the same table state it was created under.
 * The reading routines share WithLockedBytes, which pairs the lock with its unlock.
 */
#include "plugin/HandleWrappers.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "plugin/FallbackHandle.h"
#include "plugin/HostChecks.h"
#include "plugin/NumberText.h"
#include "plugin/PString.h"

using namespace plat::host;

Handle HandleNew(const HandleProcs* procs, int32 size) {
  if (HandleProcsAvailable(procs)) return procs->newProc(size);
  return FallbackHandleNew(size);
}

void HandleDispose(const HandleProcs* procs, Handle handle) {
  if (handle == nullptr) return;  // nothing to give back; the host is not asked
  if (HandleProcsAvailable(procs)) {
    procs->disposeProc(handle);
  } else {
    FallbackHandleDispose(handle);
  }
}

Ptr HandleLock(const HandleProcs* procs, Handle handle, bool move_high) {
  if (HandleProcsAvailable(procs)) return procs->lockProc(handle, move_high ? 1 : 0);
  // The fallback has no use for move_high, since its data blocks are locked already.
  return FallbackHandleLock(handle);
}

void HandleUnlock(const HandleProcs* procs, Handle handle) {
  if (HandleProcsAvailable(procs)) {
    procs->unlockProc(handle);
  } else {
    FallbackHandleUnlock(handle);
  }
}

int32 HandleGetSize(const HandleProcs* procs, Handle handle) {
  if (HandleProcsAvailable(procs)) return procs->getSizeProc(handle);
  return FallbackHandleGetSize(handle);
}

OSErr HandleSetSize(const HandleProcs* procs, Handle handle, int32 size) {
  if (HandleProcsAvailable(procs)) return procs->setSizeProc(handle, size);
  FallbackHandleSetSize(handle, size);
  // The fallback resize answers nothing itself; its result has to be read before another fallback
  // call resets it.
  return FallbackHandleLastError();
}

// This takes no lock and does not check the handle's kind. For a fallback handle the result is the
// data address, which the master block begins with.
void* HandleDeref(Handle handle) { return handle != nullptr ? *reinterpret_cast<void**>(handle) : nullptr; }

namespace {

// The handle's bytes, locked for the duration of `use` (bytes, size).
template <class Use>
void WithLockedBytes(const HandleProcs* procs, Handle handle, Use use) {
  // When the handle is null, empty or cannot be locked, `use` is not called and nothing is
  // reported. Callers therefore put their empty result in place beforehand.
  if (handle == nullptr) return;
  const int32 size = HandleGetSize(procs, handle);
  if (size <= 0) return;
  const Ptr bytes = HandleLock(procs, handle, false);
  if (bytes == nullptr) return;
  use(bytes, size);
  HandleUnlock(procs, handle);
}

int32 ReadBigEndian32(const char* bytes) {
  // Bytes are read as unsigned so that values from 0x80 up do not spread their sign over the
  // higher bytes. The bytes 00 00 01 02 give 258.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<int32>((static_cast<uint32>(b[0]) << 24) | (static_cast<uint32>(b[1]) << 16) |
                            (static_cast<uint32>(b[2]) << 8) | static_cast<uint32>(b[3]));
}

}  // namespace

Handle HandleNewWithBytes(const HandleProcs* procs, const void* bytes, int32 size) {
  Handle handle = HandleNew(procs, size);
  // With size 0 the bytes are not looked at, which is why PStringToHandle may pass null for them.
  // The fallback makes no handle of 0 bytes, so the answer there is null.
  if (handle == nullptr || size == 0) return handle;
  const Ptr block = HandleLock(procs, handle, false);
  if (block == nullptr) {
    // A handle that could not be filled would hand on bytes it does not hold.
    HandleDispose(procs, handle);
    return nullptr;
  }
  std::memcpy(block, bytes, static_cast<std::size_t>(size));
  HandleUnlock(procs, handle);
  return handle;
}

void HandleToCString(const HandleProcs* procs, Handle handle, char* buffer, int32 length) {
  if (buffer == nullptr || length <= 0) return;
  // Terminated first, so an unreadable handle leaves an empty string.
  buffer[0] = 0;
  WithLockedBytes(procs, handle, [&](const char* bytes, int32 size) {
    // Ten bytes into a buffer of 8 copy 7, and the NUL goes to index 7.
    const int32 count = std::min(size, length - 1);
    std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
    buffer[count] = 0;
  });
}

void HandleToPString(const HandleProcs* procs, Handle handle, unsigned char* s) {
  if (s == nullptr) return;
  PStringClear(s);
  WithLockedBytes(procs, handle, [&](const char* bytes, int32 size) {
    PStringAppend(s, bytes, 0, std::min<int32>(size, kPStringMaxChars));
  });
}

Handle CStringToHandle(const HandleProcs* procs, const char* text) {
  return HandleNewWithBytes(procs, text, BoundedStrLen(text));
}

Handle PStringToHandle(const HandleProcs* procs, const unsigned char* s) {
  if (s == nullptr) return HandleNewWithBytes(procs, nullptr, 0);
  // The first byte is the length, so the characters start one further on.
  return HandleNewWithBytes(procs, s + 1, s[0]);
}

void HandleReadThreeInts(const HandleProcs* procs, Handle handle, int32* a, int32* b, int32* c) {
  int32 values[3] = {0, 0, 0};
  WithLockedBytes(procs, handle, [&](const char* bytes, int32 size) {
    if (size < 12) return;
    for (int i = 0; i < 3; ++i) values[i] = ReadBigEndian32(bytes + 4 * i);
  });
  // Each output may be null when the caller does not want that value.
  if (a != nullptr) *a = values[0];
  if (b != nullptr) *b = values[1];
  if (c != nullptr) *c = values[2];
}

void HandleToVersionText(const HandleProcs* procs, Handle handle, unsigned char* s) {
  if (s == nullptr) return;
  int32 values[3];
  HandleReadThreeInts(procs, handle, &values[0], &values[1], &values[2]);
  PStringClear(s);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) PStringAppendChar(s, '.');
    PString number;
    IntToPString(values[i], number);
    // The source comes first and the destination second here, the reverse of PStringAppendChar.
    PStringAppendPString(number, s);
  }
}

OSErr HandleAppend(const HandleProcs* procs, Handle* target, Handle source) {
  const int32 source_size = source != nullptr ? HandleGetSize(procs, source) : 0;
  // An empty or null source counts as success before the target is looked at, so even a null
  // target pointer gives noErr here.
  if (source_size <= 0) return noErr;
  if (target == nullptr) return paramErr;

  int32 old_size = 0;
  if (*target == nullptr) {
    *target = HandleNew(procs, source_size);
    if (*target == nullptr) return memFullErr;
  } else {
    old_size = HandleGetSize(procs, *target);
    // Added in 64 bits because two valid sizes can exceed the int32 range: 2000000000 and
    // 200000000 make 2200000000, above 2147483647.
    const std::int64_t new_size = static_cast<std::int64_t>(old_size) + source_size;
    if (old_size < 0 || new_size > std::numeric_limits<int32>::max()) return memFullErr;
    const OSErr error = HandleSetSize(procs, *target, static_cast<int32>(new_size));
    if (error != noErr) return error;
  }

  // Only a lock that succeeded is undone.
  const Ptr to = HandleLock(procs, *target, false);
  // Both locks come after the resize, which may have moved the target's bytes. The source size was
  // read before it, so appending 10 bytes to their own handle copies the first 10 into the second
  // 10.
  const Ptr from = HandleLock(procs, source, false);
  if (to != nullptr && from != nullptr) std::memcpy(to + old_size, from, static_cast<std::size_t>(source_size));
  if (from != nullptr) HandleUnlock(procs, source);
  if (to != nullptr) HandleUnlock(procs, *target);
  return (to != nullptr && from != nullptr) ? noErr : memFullErr;
}

OSErr HandleCopyNew(const HandleProcs* procs, Handle* target, Handle source) {
  // A target that already holds a handle is refused, so it is neither appended to nor overwritten.
  // An empty source gives noErr and leaves the target null.
  if (target == nullptr || *target != nullptr) return paramErr;
  return HandleAppend(procs, target, source);
}
