// The test host's handles, as a demanding host keeps them: a handle moves to a new block
// whenever its last lock is released, and the old block is poisoned and freed, so a module
// that keeps a pointer past an unlock reads garbage (and the sanitizer reports it).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/host/host.h"

namespace testhost {

class HostHandles {
 public:
  HostHandles() = default;
  ~HostHandles();
  HostHandles(const HostHandles&) = delete;
  HostHandles& operator=(const HostHandles&) = delete;

  plat::host::Handle New(plat::host::int32 size);
  void Dispose(plat::host::Handle handle);
  plat::host::int32 GetSize(plat::host::Handle handle);
  plat::host::OSErr SetSize(plat::host::Handle handle, plat::host::int32 size);
  plat::host::Ptr Lock(plat::host::Handle handle);
  void Unlock(plat::host::Handle handle);

  bool Knows(plat::host::Handle handle) const;
  // The handle's bytes, as the host reads them; false for a handle it never gave.
  bool Contents(plat::host::Handle handle, std::vector<char>* bytes) const;
  int LockCount(plat::host::Handle handle) const;
  int live() const { return static_cast<int>(handles_.size()); }
  int moves() const { return moves_; }

  // A host whose locks fail (every lock answers null).
  bool fail_locks = false;
  // Protocol violations seen (unknown handles, unbalanced unlocks).
  std::vector<std::string> complaints;

 private:
  struct Block;
  Block* Find(plat::host::Handle handle, const char* call);
  void Move(Block* block);

  std::unordered_set<Block*> handles_;
  int moves_ = 0;
};

}  // namespace testhost
