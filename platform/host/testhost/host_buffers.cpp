/*
 * Gives out heap blocks under counted ids and keeps their sizes and lock counts in one map,
 * against which the later calls are checked. Allocation draws on the space limit and Free gives
 * the bytes back, while an id missing from the map becomes a complaint.
 */
#include "platform/host/testhost/host_buffers.h"

#include <cstring>

namespace testhost {

using namespace plat::host;

HostBuffers::Buffer* HostBuffers::Find(BufferID id, const char* call) {
  auto found = buffers_.find(reinterpret_cast<std::uintptr_t>(id));
  if (found == buffers_.end()) {
    complaints.push_back(std::string(call) + " of a buffer the host never gave");
    return nullptr;
  }
  return &found->second;
}

OSErr HostBuffers::Allocate(int32 size, BufferID* id) {
  if (id == nullptr) {
    complaints.push_back("buffer allocation without a place for the id");
    return paramErr;
  }
  *id = nullptr;
  if (size <= 0) return paramErr;
  // With a limit of 1000 and 600 in use, a request for 400 still fits and 401 is refused.
  if (size > Space()) return memFullErr;
  // Ids count up from 1 rather than following addresses, so one kept after Free is no longer found
  // and gets reported.
  const auto key = static_cast<std::uintptr_t>(next_id_++);
  auto bytes = std::make_unique<char[]>(static_cast<std::size_t>(size));
  // make_unique zeroes the block; this fill exposes a module that counts on zeros.
  std::memset(bytes.get(), 0xCD, static_cast<std::size_t>(size));
  buffers_.emplace(key, Buffer{std::move(bytes), size, 0});
  used_ += size;
  ++allocations_;
  *id = reinterpret_cast<BufferID>(key);
  return noErr;
}

Ptr HostBuffers::Lock(BufferID id) {
  Buffer* buffer = Find(id, "lock");
  if (buffer == nullptr || fail_locks) return nullptr;
  ++buffer->locks;
  return buffer->bytes.get();
}

void HostBuffers::Unlock(BufferID id) {
  Buffer* buffer = Find(id, "unlock");
  if (buffer == nullptr) return;
  if (buffer->locks == 0) {
    complaints.push_back("unlock of a buffer that is not locked");
    return;
  }
  --buffer->locks;
}

void HostBuffers::Free(BufferID id) {
  Buffer* buffer = Find(id, "free");
  if (buffer == nullptr) return;
  std::memset(buffer->bytes.get(), 0xDD, static_cast<std::size_t>(buffer->size));
  used_ -= buffer->size;
  buffers_.erase(reinterpret_cast<std::uintptr_t>(id));
}

HostBuffers::Range HostBuffers::Classify(const void* address, std::int64_t size) const {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  for (const auto& [key, buffer] : buffers_) {
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.bytes.get());
    const auto end = start + static_cast<std::uintptr_t>(buffer.size);
    if (begin < start || begin >= end) continue;
    // At offset 60 of a 100-byte block 40 bytes remain: a size of 40 fits, 41 overruns, locked or
    // not.
    if (size > static_cast<std::int64_t>(end - begin)) return Range::kOverruns;
    return buffer.locks > 0 ? Range::kLocked : Range::kUnlocked;
  }
  return Range::kNotOurs;
}

}  // namespace testhost
