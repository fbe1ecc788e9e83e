/*
 * Exercises the platform layer's global memory calls through the life of a block: allocate, lock,
 * resize, unlock, free. Moveable blocks are reached through a handle that stays the same while
 * their bytes may move, so the tests lock again after a resize; fixed blocks are their own
 * address. A counting byte pattern written before a resize shows what survived it, and a zero
 * check shows what was added. The fixture compares the number of live blocks before and after each
 * test, so a test has to free what it allocates.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using plat::HGLOBAL;

// Tests the half-open range from `from` up to but not including `to`; an empty range counts as
// true.
bool AllBytesAre(const void* data, std::size_t from, std::size_t to, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

// Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with byte 36 at 253 and byte 37 wrapping to
// 4. As 7 is odd, the pattern repeats only after 256 bytes, so shifted contents show up.
void FillCounting(void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
}

bool IsCounting(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(i * 7 + 1)) return false;
  }
  return true;
}

// Checks that a test frees every block it allocates.
class GlobalMemory : public ::testing::Test {
 protected:
  // The count is taken as a baseline rather than assumed to be zero, so blocks that were alive
  // before the test do not matter.
  void SetUp() override { live_before_ = plat::memory_test::LiveBlocks(); }
  void TearDown() override {
    // Cancels failures a test requested but did not use up, for instance after an early ASSERT, so
    // that they cannot hit the next test.
    plat::memory_test::FailNextAllocations(0);
    EXPECT_EQ(plat::memory_test::LiveBlocks(), live_before_);
  }
  int live_before_ = 0;
};

TEST_F(GlobalMemory, MoveableReallocationKeepsContentsAndZeroFillsTheGrowth) {
  const HGLOBAL memory = plat::GlobalAlloc(plat::GHND, 100);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(plat::memory_test::LiveBlocks(), live_before_ + 1);
  void* data = plat::GlobalLock(memory);
  ASSERT_NE(data, nullptr);
  // A moveable block's handle is not its data address; GlobalHandle leads back from the address to
  // the handle.
  EXPECT_NE(data, memory);
  EXPECT_TRUE(AllBytesAre(data, 0, 100, 0));
  FillCounting(data, 100);
  EXPECT_EQ(plat::GlobalHandle(data), memory);
  // False is the good result here: the only lock is gone and the count has reached zero.
  EXPECT_FALSE(plat::GlobalUnlock(memory));

  // The handle must survive the growth, but the old data pointer may not, hence the new lock
  // before reading. Bytes 0 to 99 keep the pattern and 100 to 4999 must be zero.
  ASSERT_EQ(plat::GlobalReAlloc(memory, 5000, plat::GHND), memory);
  EXPECT_EQ(plat::GlobalSize(memory), 5000u);
  data = plat::GlobalLock(memory);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(IsCounting(data, 100));
  EXPECT_TRUE(AllBytesAre(data, 100, 5000, 0));
  EXPECT_EQ(plat::GlobalHandle(data), memory);
  plat::GlobalUnlock(memory);

  ASSERT_EQ(plat::GlobalReAlloc(memory, 40, plat::GHND), memory);
  EXPECT_EQ(plat::GlobalSize(memory), 40u);
  EXPECT_TRUE(IsCounting(plat::GlobalLock(memory), 40));
  plat::GlobalUnlock(memory);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

// Two locks take the count to 2. The first unlock leaves 1 and returns true, the second reaches 0
// and returns false without an error, and the third finds no lock and returns false with
// ERROR_NOT_LOCKED.
TEST_F(GlobalMemory, LockCountsOfAMoveableBlock) {
  const HGLOBAL memory = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 16);
  void* first = plat::GlobalLock(memory);
  EXPECT_EQ(plat::GlobalLock(memory), first);
  EXPECT_TRUE(plat::GlobalUnlock(memory));
  // Plants an error first, so the ERROR_SUCCESS read afterwards must have been set by the unlock
  // itself. That code is what tells the last unlock from a failed one.
  plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(plat::GlobalUnlock(memory));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_SUCCESS);
  EXPECT_FALSE(plat::GlobalUnlock(memory));
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_LOCKED);
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, LockedMoveableBlockMovesOnlyWhenTheFlagsAllowIt) {
  const HGLOBAL memory = plat::GlobalAlloc(plat::GHND, 64);
  void* data = plat::GlobalLock(memory);
  FillCounting(data, 64);
  plat::SetLastError(plat::ERROR_SUCCESS);
  // Growing from 64 bytes to 1 MiB without GMEM_MOVEABLE is refused while the block is locked,
  // since `data` has to stay valid. The refusal leaves the block as it was.
  EXPECT_EQ(plat::GlobalReAlloc(memory, 1 << 20, 0), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(plat::GlobalReAlloc(memory, 32, 0), memory);  // a shrink stays in place
  // This second lock only reads the address, so it is undone at once and the count is back at 1
  // for the move below.
  EXPECT_EQ(plat::GlobalLock(memory), data);
  plat::GlobalUnlock(memory);

  // The flag permits the move despite the lock, which makes `data` stale. The shrink above kept 32
  // bytes, so only those are compared, through a newly locked address.
  ASSERT_EQ(plat::GlobalReAlloc(memory, 1 << 20, plat::GMEM_MOVEABLE), memory);
  EXPECT_TRUE(IsCounting(plat::GlobalLock(memory), 32));  // still locked, now twice
  EXPECT_TRUE(plat::GlobalUnlock(memory));
  EXPECT_FALSE(plat::GlobalUnlock(memory));
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, FixedBlockIsItsOwnHandle) {
  HGLOBAL memory = plat::GlobalAlloc(plat::GMEM_FIXED, 24);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(plat::GlobalLock(memory), memory);
  EXPECT_EQ(plat::GlobalHandle(memory), memory);
  // A fixed block keeps no lock count, so unlocking returns true, unlike the last unlock of a
  // moveable block.
  EXPECT_TRUE(plat::GlobalUnlock(memory));
  FillCounting(memory, 24);
  EXPECT_EQ(plat::GlobalReAlloc(memory, 1 << 20, 0), nullptr);  // cannot grow in place
  // For a fixed block GMEM_MOVEABLE lets this call relocate it; the result is still fixed, as the
  // lock below returns the same value. The handle is the address, so `memory` has to take the
  // returned value before any further use. GMEM_ZEROINIT clears the bytes from 24 on.
  const HGLOBAL moved = plat::GlobalReAlloc(memory, 1 << 20, plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  memory = moved;
  EXPECT_EQ(plat::GlobalLock(memory), memory);
  EXPECT_TRUE(IsCounting(memory, 24));
  EXPECT_TRUE(AllBytesAre(memory, 24, 1 << 20, 0));
  EXPECT_EQ(plat::GlobalSize(memory), std::size_t{1} << 20);
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, EmptyMoveableBlockHasNoMemoryUntilGrown) {
  const HGLOBAL memory = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 0);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(plat::GlobalSize(memory), 0u);
  // The handle is valid but has no bytes behind it, so the null is reported as ERROR_DISCARDED and
  // not as a bad handle.
  EXPECT_EQ(plat::GlobalLock(memory), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_DISCARDED);
  ASSERT_EQ(plat::GlobalReAlloc(memory, 8, plat::GHND), memory);
  void* data = plat::GlobalLock(memory);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(AllBytesAre(data, 0, 8, 0));
  plat::GlobalUnlock(memory);
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, FailureSwitchFailsTheNextAllocationsAndLeavesTheOldBlockIntact) {
  const HGLOBAL memory = plat::GlobalAlloc(plat::GHND, 100);
  void* data = plat::GlobalLock(memory);
  FillCounting(data, 100);

  // The first of the two failures goes to the GlobalAlloc below and the second to the
  // GlobalReAlloc, so neither may change the live count of one block above the baseline.
  plat::memory_test::FailNextAllocations(2);
  plat::SetLastError(plat::ERROR_SUCCESS);
  EXPECT_EQ(plat::GlobalAlloc(plat::GHND, 10), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(plat::GlobalReAlloc(memory, 200, plat::GHND), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(plat::memory_test::LiveBlocks(), live_before_ + 1);
  EXPECT_EQ(plat::GlobalSize(memory), 100u);
  // The same address and pattern show that the failed resize neither moved nor altered the block.
  // This lock is not undone, so the count stays at 2.
  EXPECT_EQ(plat::GlobalLock(memory), data);
  EXPECT_TRUE(IsCounting(data, 100));
  EXPECT_EQ(plat::GlobalHandle(data), memory);

  // Sizes no machine has fail the same way.
  EXPECT_EQ(plat::GlobalAlloc(plat::GHND, std::size_t{1} << 62), nullptr);
  EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(plat::GlobalReAlloc(memory, std::size_t{1} << 62, plat::GHND), nullptr);
  EXPECT_EQ(plat::GlobalSize(memory), 100u);

  // The run is over: the next reallocation succeeds.
  EXPECT_EQ(plat::GlobalReAlloc(memory, 200, plat::GHND), memory);
  EXPECT_EQ(plat::GlobalSize(memory), 200u);
  // The block is freed while still locked; outstanding locks do not stop GlobalFree.
  EXPECT_EQ(plat::GlobalFree(memory), nullptr);
}

TEST_F(GlobalMemory, BadHandlesAndAddressesFailSafely) {
  const HGLOBAL live = plat::GlobalAlloc(plat::GHND, 32);
  auto* live_data = static_cast<unsigned char*>(plat::GlobalLock(live));
  int on_the_stack = 0;
  // Windows hands a freed handle to the next block made: make none after it.
  const HGLOBAL freed = plat::GlobalAlloc(plat::GHND, 8);
  // Freed after `live` was allocated, so `live` cannot have received this handle and the stale
  // value stays invalid.
  ASSERT_EQ(plat::GlobalFree(freed), nullptr);

  const struct {
    const char* name;
    HGLOBAL handle;
  } bad[] = {
      {"null", nullptr},
      {"freed", freed},
      {"never made", reinterpret_cast<HGLOBAL>(std::uintptr_t{0x7ffc1230})},
      {"an address inside a block", live_data + 4},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    // The error is reset before each query, so a code left by the call before it cannot satisfy
    // the check.
    plat::SetLastError(plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::GlobalLock(b.handle), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    plat::SetLastError(plat::ERROR_SUCCESS);
    EXPECT_FALSE(plat::GlobalUnlock(b.handle));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    plat::SetLastError(plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::GlobalSize(b.handle), 0u);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    EXPECT_EQ(plat::GlobalReAlloc(b.handle, 64, plat::GHND), nullptr);
    // Failure hands the handle back. For the null entry that equals the success value, so there
    // the result alone cannot tell the two apart.
    EXPECT_EQ(plat::GlobalFree(b.handle), b.handle);
  }
  // Only the start of a block's data maps back to its handle; one byte further in already gives
  // null.
  for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(&on_the_stack),
                              static_cast<const void*>(live_data + 1)}) {
    EXPECT_EQ(plat::GlobalHandle(address), nullptr);
  }
  // After all the failed calls the live block must still be found and freed.
  EXPECT_EQ(plat::GlobalHandle(live_data), live);
  EXPECT_EQ(plat::GlobalFree(live), nullptr);
}

}  // namespace
