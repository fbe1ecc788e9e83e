// Buffers through the host's buffer callbacks, each call checking the table first.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

std::int32_t BufferSpace(const plat::host::BufferProcs* procs);
// Clears *id, then asks the host; memFullErr when the table cannot be used.
plat::host::OSErr BufferAllocate(const plat::host::BufferProcs* procs, std::int32_t size, plat::host::BufferID* id);
plat::host::Ptr BufferLock(const plat::host::BufferProcs* procs, plat::host::BufferID id, bool move_high);
void BufferUnlock(const plat::host::BufferProcs* procs, plat::host::BufferID id);
void BufferFree(const plat::host::BufferProcs* procs, plat::host::BufferID id);
// A buffer of whole rows: as many as the host's free space divided by `divisor` holds, at
// most `max_rows`, trying one row fewer after each refusal down to `min_rows`. Answers the
// last allocation error; 0 and no buffer when not even `min_rows` fit the space.
plat::host::OSErr BufferAllocateRows(const plat::host::BufferProcs* procs, std::int32_t row_bytes, std::int32_t min_rows,
                               std::int32_t max_rows, std::int32_t divisor, std::int32_t* rows_granted,
                               plat::host::BufferID* id);
