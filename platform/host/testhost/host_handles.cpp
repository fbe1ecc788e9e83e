/*
 * Hands out relocatable memory: a handle is the fixed address of a small block that points to the
 * bytes, so the bytes can move while the handle stays valid. A set of the live blocks decides
 * whether a handle is known, and Find files a complaint for one that isn't. Locks are counted;
 * releasing the last one, or a resize while unlocked, copies the bytes to a new address, and
 * pointers from an earlier Lock are then stale.
 */
#include "platform/host/testhost/host_handles.h"

#include <algorithm>
#include <cstring>

namespace testhost {

using namespace plat::host;

namespace {

constexpr unsigned char kFreshFill = 0xCD;   // a new handle's contents are not zero
constexpr unsigned char kPoisonFill = 0xDD;  // what a moved or freed block holds

// A size of 0 still gets one byte. FreeBytes rounds up the same way, so it must be given the size
// the bytes were made with.
char* NewBytes(int32 size) {
  char* bytes = new char[static_cast<std::size_t>(std::max<int32>(size, 1))];
  std::memset(bytes, kFreshFill, static_cast<std::size_t>(std::max<int32>(size, 1)));
  return bytes;
}

void FreeBytes(char* bytes, int32 size) {
  std::memset(bytes, kPoisonFill, static_cast<std::size_t>(std::max<int32>(size, 1)));
  delete[] bytes;
}

}  // namespace

// The master pointer comes first: a Handle is the block's address.
struct HostHandles::Block {
  char* master;
  int32 size;
  int locks;
};

HostHandles::~HostHandles() {
  for (Block* block : handles_) {
    FreeBytes(block->master, block->size);
    delete block;
  }
}

// Looks the address up before anything reads through it, so an unknown handle is reported without
// being dereferenced.
HostHandles::Block* HostHandles::Find(Handle handle, const char* call) {
  auto* block = reinterpret_cast<Block*>(handle);
  if (handle == nullptr || handles_.count(block) == 0) {
    complaints.push_back(std::string(call) + " of a handle the host never gave");
    return nullptr;
  }
  return block;
}

bool HostHandles::Knows(Handle handle) const {
  return handle != nullptr && handles_.count(reinterpret_cast<Block*>(handle)) != 0;
}

bool HostHandles::Contents(Handle handle, std::vector<char>* bytes) const {
  if (!Knows(handle)) return false;
  const auto* block = reinterpret_cast<const Block*>(handle);
  bytes->assign(block->master, block->master + block->size);
  return true;
}

int HostHandles::LockCount(Handle handle) const {
  return Knows(handle) ? reinterpret_cast<const Block*>(handle)->locks : 0;
}

Handle HostHandles::New(int32 size) {
  if (size < 0) return nullptr;
  auto* block = new Block{NewBytes(size), size, 0};
  handles_.insert(block);
  return reinterpret_cast<Handle>(block);
}

void HostHandles::Dispose(Handle handle) {
  Block* block = Find(handle, "dispose");
  if (block == nullptr) return;
  handles_.erase(block);
  FreeBytes(block->master, block->size);
  delete block;
}

int32 HostHandles::GetSize(Handle handle) {
  Block* block = Find(handle, "get size");
  return block != nullptr ? block->size : 0;
}

OSErr HostHandles::SetSize(Handle handle, int32 size) {
  Block* block = Find(handle, "set size");
  if (block == nullptr) return nilHandleErr;
  if (size < 0) return paramErr;
  if (block->locks > 0) return memWZErr;  // a locked handle does not move
  char* bytes = NewBytes(size);
  // Growing from 4 bytes to 10 copies 4 and leaves the other 6 as fill; shrinking from 10 to 4
  // keeps the first 4.
  std::memcpy(bytes, block->master, static_cast<std::size_t>(std::min(size, block->size)));
  FreeBytes(block->master, block->size);
  block->master = bytes;
  block->size = size;
  ++moves_;
  return noErr;
}

Ptr HostHandles::Lock(Handle handle) {
  Block* block = Find(handle, "lock");
  // A failed lock is not counted, so it must not be paired with an Unlock.
  if (block == nullptr || fail_locks) return nullptr;
  ++block->locks;
  return block->master;
}

void HostHandles::Unlock(Handle handle) {
  Block* block = Find(handle, "unlock");
  if (block == nullptr) return;
  if (block->locks == 0) {
    complaints.push_back("unlock of a handle that is not locked");
    return;
  }
  // Nested locks keep the bytes in place: after two Locks the first Unlock only lowers the count
  // to 1, and the second moves them.
  if (--block->locks == 0) Move(block);
}

void HostHandles::Move(Block* block) {
  char* bytes = NewBytes(block->size);
  std::memcpy(bytes, block->master, static_cast<std::size_t>(block->size));
  FreeBytes(block->master, block->size);
  block->master = bytes;
  ++moves_;
}

}  // namespace testhost
