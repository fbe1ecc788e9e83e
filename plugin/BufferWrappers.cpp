/*
 * Forwards buffer requests to the host's callback table, testing the table before each call so
 * that an unusable one yields 0, null, memFullErr or no action. BufferAllocateRows builds on the
 * space query and BufferAllocate to find a row count the host grants. A granted buffer belongs to
 * the caller, who unlocks and frees it.
 */
#include "plugin/BufferWrappers.h"

#include <algorithm>

#include "plugin/HostChecks.h"

using namespace plat::host;

int32 BufferSpace(const BufferProcs* procs) { return BufferProcsAvailable(procs) ? procs->spaceProc() : 0; }

OSErr BufferAllocate(const BufferProcs* procs, int32 size, BufferID* id) {
  if (id == nullptr) return paramErr;
  *id = nullptr;
  if (!BufferProcsAvailable(procs)) return memFullErr;
  return procs->allocateProc(size, id);
}

Ptr BufferLock(const BufferProcs* procs, BufferID id, bool move_high) {
  return BufferProcsAvailable(procs) ? procs->lockProc(id, move_high ? 1 : 0) : nullptr;
}

void BufferUnlock(const BufferProcs* procs, BufferID id) {
  if (BufferProcsAvailable(procs)) procs->unlockProc(id);
}

void BufferFree(const BufferProcs* procs, BufferID id) {
  if (BufferProcsAvailable(procs)) procs->freeProc(id);
}

OSErr BufferAllocateRows(const BufferProcs* procs, int32 row_bytes, int32 min_rows, int32 max_rows, int32 divisor,
                         int32* rows_granted, BufferID* id) {
  if (id == nullptr || row_bytes <= 0 || divisor <= 0) return paramErr;
  *id = nullptr;
  // Every size tried is at most the space reported, so rows * row_bytes stays in 32 bits.
  int32 rows = std::min(BufferSpace(procs) / divisor / row_bytes, max_rows);
  OSErr error = noErr;
  bool granted = false;
  // With 1000000 bytes free, divisor 2 and 3000-byte rows, the first try is 166 rows, then 165.
  while (!granted && rows >= min_rows && rows > 0) {
    error = BufferAllocate(procs, row_bytes * rows, id);
    granted = error == noErr && *id != nullptr;
    if (!granted) --rows;
  }
  // Without a grant the caller's count stays untouched, so it needs a starting value.
  if (granted && rows_granted != nullptr) *rows_granted = rows;
  return error;
}
