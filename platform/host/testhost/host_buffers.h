// The test host's buffers: blocks for image data within a space limit, checked on every
// call.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"

namespace testhost {

class HostBuffers {
 public:
  explicit HostBuffers(plat::host::int32 space_limit) : space_limit_(space_limit) {}

  plat::host::OSErr Allocate(plat::host::int32 size, plat::host::BufferID* id);
  plat::host::Ptr Lock(plat::host::BufferID id);
  void Unlock(plat::host::BufferID id);
  void Free(plat::host::BufferID id);
  plat::host::int32 Space() const { return space_limit_ - used_; }
  // A new limit for the space (a test that wants smaller or larger bands).
  void set_space_limit(plat::host::int32 limit) { space_limit_ = limit; }

  // Where [address, address + size) lies: in no buffer of ours, within a locked or an
  // unlocked one, or starting in one and running past its end.
  enum class Range { kNotOurs, kLocked, kUnlocked, kOverruns };
  Range Classify(const void* address, std::int64_t size) const;
  int live() const { return static_cast<int>(buffers_.size()); }
  int allocations() const { return allocations_; }

  // A host whose buffer locks fail (every lock answers null).
  bool fail_locks = false;
  std::vector<std::string> complaints;

 private:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    plat::host::int32 size;
    int locks;
  };
  Buffer* Find(plat::host::BufferID id, const char* call);

  plat::host::int32 space_limit_;
  plat::host::int32 used_ = 0;
  int allocations_ = 0;
  int next_id_ = 1;
  std::unordered_map<std::uintptr_t, Buffer> buffers_;
};

}  // namespace testhost
