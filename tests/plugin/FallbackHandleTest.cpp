/*
 * Exercises memory handles that the plug-in makes for itself, each a tagged master block that
 * holds the address of a separate data block. Tests write through the locked address, then resize,
 * fail or dispose and check that the data and the last error are as expected. Handles that lack
 * the tag must be refused and left untouched. The fixture compares the count of live blocks before
 * and after, so each test has to release what it allocated.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory.h"
#include "plugin/FallbackHandle.h"

namespace {

class FallbackHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { live_before_ = plat::memory_test::LiveBlocks(); }
  // Cancels any failure still pending, so it cannot spill into the next test, before the block
  // count is compared.
  void TearDown() override {
    plat::memory_test::FailNextAllocations(0);
    EXPECT_EQ(plat::memory_test::LiveBlocks(), live_before_);
  }
  int live_before_ = 0;
};

TEST_F(FallbackHandleTest, NewHandleIsZeroFilledAndKeepsItsAddress) {
  plat::host::Handle handle = FallbackHandleNew(100);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(FallbackHandleLastError(), 0);
  EXPECT_TRUE(IsFallbackHandle(handle));
  // The tag sits in bytes 8 to 11 of the master block and is what sets these handles apart from a
  // host's.
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(handle) + 8, "OTOF", 4), 0);
  EXPECT_GE(FallbackHandleGetSize(handle), 100);

  char* block = FallbackHandleLock(handle);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0) << i;
  std::memcpy(block, "kept", 5);
  FallbackHandleUnlock(handle);
  // Unlocking does not move the block: the second lock gives the same address and the text is
  // still there.
  EXPECT_EQ(FallbackHandleLock(handle), block);
  EXPECT_STREQ(block, "kept");
  FallbackHandleDispose(handle);
  EXPECT_EQ(FallbackHandleLastError(), 0);
}

// Disposing and asking for the size report -109, resizing reports -111. A size of 0 alone does not
// tell a failure, so the last error has to be read as well.
TEST_F(FallbackHandleTest, NullHandlesSetTheirErrors) {
  FallbackHandleDispose(nullptr);
  EXPECT_EQ(FallbackHandleLastError(), -109);
  EXPECT_EQ(FallbackHandleGetSize(nullptr), 0);
  EXPECT_EQ(FallbackHandleLastError(), -109);
  FallbackHandleSetSize(nullptr, 10);
  EXPECT_EQ(FallbackHandleLastError(), -111);
}

// The handle stays the same while its data may move. The block is therefore locked again after the
// resize instead of reusing the earlier address.
TEST_F(FallbackHandleTest, ResizeMovesTheDataAndKeepsIt) {
  plat::host::Handle handle = FallbackHandleNew(8);
  std::memcpy(FallbackHandleLock(handle), "1234567", 8);
  FallbackHandleSetSize(handle, 4096);
  EXPECT_EQ(FallbackHandleLastError(), 0);
  EXPECT_GE(FallbackHandleGetSize(handle), 4096);
  EXPECT_STREQ(FallbackHandleLock(handle), "1234567");
  FallbackHandleDispose(handle);
}

TEST_F(FallbackHandleTest, FailedResizeLosesNothing) {
  plat::host::Handle handle = FallbackHandleNew(16);
  char* block = FallbackHandleLock(handle);
  std::memcpy(block, "still here", 11);
  // Armed only after the handle exists, so the failure strikes the resize and not the setup.
  plat::memory_test::FailNextAllocations(1);
  FallbackHandleSetSize(handle, 1 << 20);
  EXPECT_EQ(FallbackHandleLastError(), -108);
  // The old block stays attached until a new one is available, so address, contents and size are
  // unchanged after the error.
  EXPECT_EQ(FallbackHandleLock(handle), block);
  EXPECT_STREQ(block, "still here");
  EXPECT_EQ(FallbackHandleGetSize(handle), 16);
  FallbackHandleDispose(handle);
}

TEST_F(FallbackHandleTest, ResizeToZeroIsRefusedAndLosesNothing) {
  // A moveable block of 0 bytes has no address for the master block to hold.
  plat::host::Handle handle = FallbackHandleNew(16);
  char* block = FallbackHandleLock(handle);
  std::memcpy(block, "still here", 11);
  FallbackHandleSetSize(handle, 0);
  EXPECT_EQ(FallbackHandleLastError(), -108);
  EXPECT_EQ(FallbackHandleLock(handle), block);
  EXPECT_STREQ(block, "still here");
  EXPECT_EQ(FallbackHandleGetSize(handle), 16);
  // The refusal does not spoil the handle: a later valid resize succeeds and resets the last error
  // to 0.
  FallbackHandleSetSize(handle, 32);
  EXPECT_EQ(FallbackHandleLastError(), 0);
  EXPECT_EQ(FallbackHandleGetSize(handle), 32);
  FallbackHandleDispose(handle);  // the fixture checks that no block is left
}

TEST_F(FallbackHandleTest, FailedAllocationsLeaveNoBlockBehind) {
  plat::memory_test::FailNextAllocations(1);
  EXPECT_EQ(FallbackHandleNew(10), nullptr);  // the master block fails
  EXPECT_EQ(FallbackHandleLastError(), -108);
  // The master block is made, the data block cannot be: the master is freed again (the
  // fixture checks that no block is left).
  EXPECT_EQ(FallbackHandleNew(-1), nullptr);
  EXPECT_EQ(FallbackHandleLastError(), -108);
}

// Ownership must be established before anything is freed or resized. The refusals use the same
// errors as null handles, and locking gives null.
TEST_F(FallbackHandleTest, AHostsHandleIsNeverFreedAsOurs) {
  // A host's handle: a master pointer in memory that is no global block.
  char data[32] = "host data";
  char* master = data;
  auto host_handle = reinterpret_cast<plat::host::Handle>(&master);
  EXPECT_FALSE(IsFallbackHandle(host_handle));
  FallbackHandleDispose(host_handle);
  EXPECT_EQ(FallbackHandleLastError(), -109);
  FallbackHandleSetSize(host_handle, 64);
  EXPECT_EQ(FallbackHandleLastError(), -111);
  EXPECT_EQ(FallbackHandleLock(host_handle), nullptr);
  EXPECT_STREQ(data, "host data");

  // A global block of 12 bytes or more without the tag is not ours either.
  void* untagged = NewLockedBlock(12);
  EXPECT_FALSE(IsFallbackHandle(static_cast<plat::host::Handle>(untagged)));
  FallbackHandleDispose(static_cast<plat::host::Handle>(untagged));
  EXPECT_EQ(FallbackHandleLastError(), -109);
  // The refused dispose left the block allocated, so the test frees it by the matching routine.
  FreeLockedBlock(untagged);
}

TEST_F(FallbackHandleTest, FromBlockCopiesTheBlock) {
  void* block = NewLockedBlock(6);
  std::memcpy(block, "abcde", 6);
  EXPECT_EQ(LockedBlockSize(block), 6);
  // Takes the address of the block pointer. The source block still belongs to the caller, so the
  // handle and the block are released separately below.
  plat::host::Handle handle = FallbackHandleFromBlock(&block);
  ASSERT_NE(handle, nullptr);
  EXPECT_STREQ(FallbackHandleLock(handle), "abcde");
  EXPECT_EQ(FallbackHandleFromBlock(nullptr), nullptr);
  FallbackHandleDispose(handle);
  FreeLockedBlock(block);
}

}  // namespace
