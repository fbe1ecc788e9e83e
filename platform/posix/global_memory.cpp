// Windows global memory on POSIX: one table of blocks by handle, and of handles by address.
// Moveable handles are numbers that are never reused; a moveable block moves on every
// reallocation, so that a stale address faults under the sanitizers.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/detail/allocation_failure.h"
#include "platform/detail/fail.h"
#include "platform/memory.h"

namespace plat {
namespace {

constexpr unsigned char kUninitialisedByte = 0xCD;
// Larger requests fail as they would on Windows, without asking the allocator (which under
// the address sanitizer ends the process instead of answering null).
constexpr SIZE_T kLargestBlock = SIZE_T{1} << 40;

struct Block {
  unsigned char* data = nullptr;  // null for a moveable block of 0 bytes
  SIZE_T size = 0;
  bool moveable = false;
  unsigned locks = 0;  // moveable blocks only
};

struct Heap {
  std::mutex lock;  // guards everything below
  std::unordered_map<std::uintptr_t, Block> blocks;  // by handle
  std::unordered_map<const void*, std::uintptr_t> handles;  // by data address
  std::uintptr_t last_moveable = 0x10000;
};

Heap& Global() {
  static Heap* const heap = new Heap;
  return *heap;
}

std::uintptr_t Key(HGLOBAL memory) { return reinterpret_cast<std::uintptr_t>(memory); }
HGLOBAL Handle(std::uintptr_t key) { return reinterpret_cast<HGLOBAL>(key); }

// New memory for `bytes`, its bytes from `keep` on filled as the flags ask. Null when the
// switch or the system refuses.
unsigned char* NewData(SIZE_T bytes, SIZE_T keep, UINT flags) {
  if (memory_test::detail::TakeFailure() || bytes > kLargestBlock) return nullptr;
  auto* data = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
  if (data != nullptr && bytes > keep) {
    std::memset(data + keep, (flags & GMEM_ZEROINIT) != 0 ? 0 : kUninitialisedByte, bytes - keep);
  }
  return data;
}

// Under the heap's lock: the block behind `memory`, null for a bad handle.
Block* FindLocked(HGLOBAL memory) {
  auto found = Global().blocks.find(Key(memory));
  return found == Global().blocks.end() ? nullptr : &found->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  Block block{nullptr, bytes, moveable, 0};
  if (!moveable || bytes > 0) {
    block.data = NewData(bytes, 0, flags);
    if (block.data == nullptr) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  } else if (memory_test::detail::TakeFailure()) {
    return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  std::uintptr_t key = reinterpret_cast<std::uintptr_t>(block.data);
  if (moveable) {
    do {
      heap.last_moveable += 8;
    } while (heap.blocks.count(heap.last_moveable) != 0);
    key = heap.last_moveable;
  }
  if (block.data != nullptr) heap.handles.emplace(block.data, key);
  heap.blocks.emplace(key, block);
  return Handle(key);
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  Block* block = FindLocked(memory);
  if (block == nullptr) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  if (bytes == 0 && block->moveable && block->locks > 0) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  const bool may_move = (flags & GMEM_MOVEABLE) != 0 || (block->moveable && block->locks == 0);
  if (!may_move || (!block->moveable && bytes <= block->size)) {
    // In place: only a shrink (or the same size) can be done there.
    if (bytes > block->size || (bytes == 0 && block->moveable)) {
      return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    if (memory_test::detail::TakeFailure()) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    block->size = bytes;
    return memory;
  }
  unsigned char* data = nullptr;
  if (bytes > 0 || !block->moveable) {
    const SIZE_T keep = bytes < block->size ? bytes : block->size;
    data = NewData(bytes, keep, flags);
    if (data == nullptr) return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    if (keep > 0) std::memcpy(data, block->data, keep);
  } else if (memory_test::detail::TakeFailure()) {
    return detail::Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
  if (block->data != nullptr) {
    heap.handles.erase(block->data);
    std::free(block->data);
  }
  block->data = data;
  block->size = bytes;
  std::uintptr_t key = Key(memory);
  if (!block->moveable) {
    // A fixed block's handle is its address.
    Block moved = *block;
    heap.blocks.erase(key);
    key = reinterpret_cast<std::uintptr_t>(data);
    heap.blocks.emplace(key, moved);
  }
  if (data != nullptr) heap.handles.emplace(data, key);
  return Handle(key);
}

void* GlobalLock(HGLOBAL memory) {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  Block* block = FindLocked(memory);
  if (block == nullptr) return detail::Fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  if (block->data == nullptr) return detail::Fail<void*>(ERROR_DISCARDED, nullptr);
  if (block->moveable) ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  Block* block = FindLocked(memory);
  if (block == nullptr) return detail::Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!block->moveable) return TRUE;
  if (block->locks == 0) return detail::Fail<BOOL>(ERROR_NOT_LOCKED, FALSE);
  if (--block->locks > 0) return TRUE;
  return detail::Fail<BOOL>(ERROR_SUCCESS, FALSE);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  auto found = heap.blocks.find(Key(memory));
  if (found == heap.blocks.end()) return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, memory);
  if (found->second.data != nullptr) {
    heap.handles.erase(found->second.data);
    std::free(found->second.data);
  }
  heap.blocks.erase(found);
  return nullptr;
}

HGLOBAL GlobalHandle(const void* locked_address) {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  auto found = heap.handles.find(locked_address);
  if (locked_address == nullptr || found == heap.handles.end()) {
    return detail::Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  }
  return Handle(found->second);
}

SIZE_T GlobalSize(HGLOBAL memory) {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  const Block* block = FindLocked(memory);
  if (block == nullptr) return detail::Fail<SIZE_T>(ERROR_INVALID_HANDLE, 0);
  return block->size;
}

int memory_test::LiveBlocks() {
  Heap& heap = Global();
  std::lock_guard guard(heap.lock);
  return static_cast<int>(heap.blocks.size());
}

}  // namespace plat
