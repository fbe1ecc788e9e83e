/*
 * Checks the wrappers around the host's buffer callbacks, above all how many rows an allocation
 * settles for. A table of refusing callbacks records each size asked for, which exposes the retry
 * sequence, and a simulated host with limited space covers a successful allocation through to its
 * release. The refusing callbacks share global state, so a test clears the record before it counts
 * requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/testhost/demanding_host.h"
#include "plugin/BufferWrappers.h"

namespace {

// A host that reports a fixed space and refuses every allocation, recording the sizes.
std::vector<plat::host::int32> gAsked;
plat::host::int32 gSpace = 0;
// Leaves the ID untouched, so a null ID after a refusal must come from the wrapper.
plat::host::OSErr Refuse(plat::host::int32 size, plat::host::BufferID*) {
  gAsked.push_back(size);
  return plat::host::memFullErr;
}
plat::host::Ptr NoLock(plat::host::BufferID, plat::host::Boolean) { return nullptr; }
void NoOp(plat::host::BufferID) {}
plat::host::int32 Space() { return gSpace; }
// Version 2 with five routines is accepted by the wrappers; the last test lowers the version to 1
// to have the same table rejected.
plat::host::BufferProcs gRefusing{2, 5, Refuse, NoLock, NoOp, NoOp, Space, nullptr, nullptr, nullptr};

// The space caps the first request at 9 whole rows, 900 bytes, although 20 are allowed. Each
// refusal drops 100 bytes until the minimum of one row fails too. The row count is then left as it
// was.
TEST(BufferWrappers, AllocateRowsTriesOneRowFewerAfterEachRefusal) {
  gAsked.clear();
  gSpace = 950;  // 9.5 rows of 100 bytes
  plat::host::BufferID id = reinterpret_cast<plat::host::BufferID>(1);
  plat::host::int32 rows = -1;
  EXPECT_EQ(BufferAllocateRows(&gRefusing, 100, 1, 20, 1, &rows, &id), plat::host::memFullErr);
  EXPECT_EQ(gAsked, (std::vector<plat::host::int32>{900, 800, 700, 600, 500, 400, 300, 200, 100}));
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(rows, -1);
}

// Space for 1079 rows cannot hold the minimum of 1080. The answer is noErr with a null ID, so a
// caller must test the ID as well as the error.
TEST(BufferWrappers, AllocateRowsWithoutRoomForTheMinimumTriesNothing) {
  gAsked.clear();
  gSpace = 1079 * 7680;
  plat::host::BufferID id = nullptr;
  plat::host::int32 rows = -1;
  EXPECT_EQ(BufferAllocateRows(&gRefusing, 7680, 1080, 1080, 1, &rows, &id), plat::host::noErr);
  EXPECT_TRUE(gAsked.empty());
  EXPECT_EQ(id, nullptr);
}

TEST(BufferWrappers, AllocateRowsGrantsTheWholeFrameWhenItFits) {
  testhost::DemandingHost host(testhost::HostOptions{1080 * 7680 + 5});
  plat::host::BufferID id = nullptr;
  plat::host::int32 rows = 0;
  EXPECT_EQ(BufferAllocateRows(&host.buffer_procs(), 7680, 1080, 1080, 1, &rows, &id), plat::host::noErr);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(rows, 1080);
  // The 5 bytes beyond the frame are all that remains, so the request was for exactly 1080 rows.
  EXPECT_EQ(BufferSpace(&host.buffer_procs()), 5);
  EXPECT_NE(BufferLock(&host.buffer_procs(), id, false), nullptr);
  BufferUnlock(&host.buffer_procs(), id);
  BufferFree(&host.buffer_procs(), id);
  EXPECT_EQ(host.buffers().live(), 0);
  EXPECT_TRUE(host.Complaints().empty());
}

TEST(BufferWrappers, UnusableTablesAnswerWithoutCallingTheHost) {
  gAsked.clear();
  plat::host::BufferProcs old_table = gRefusing;
  old_table.bufferProcsVersion = 1;
  plat::host::BufferID id = reinterpret_cast<plat::host::BufferID>(1);
  const plat::host::BufferProcs* unusable[] = {nullptr, &old_table};
  for (const plat::host::BufferProcs* procs : unusable) {
    EXPECT_EQ(BufferSpace(procs), 0);
    EXPECT_EQ(BufferAllocate(procs, 10, &id), plat::host::memFullErr);
    EXPECT_EQ(id, nullptr);  // cleared first
    EXPECT_EQ(BufferLock(procs, id, false), nullptr);
  }
  EXPECT_TRUE(gAsked.empty());
  // A zero row size or a zero fifth argument is a caller's mistake and gets paramErr, distinct
  // from memFullErr. The row count pointer is null in both calls.
  EXPECT_EQ(BufferAllocateRows(&gRefusing, 0, 1, 1, 1, nullptr, &id), plat::host::paramErr);
  EXPECT_EQ(BufferAllocateRows(&gRefusing, 10, 1, 1, 0, nullptr, &id), plat::host::paramErr);
}

}  // namespace
