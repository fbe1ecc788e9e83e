/*
 * Runs the handle wrappers over both of their back ends: a host's handle table, and the fallback
 * handles used when the table pointer is null. The parameterised cases fill a handle, pass it to a
 * wrapper and read the bytes back, and both kinds must give the same answers. The plain cases
 * force failed allocations, failed locks, incomplete tables and null handles, then check what is
 * returned and what is left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/testhost/demanding_host.h"
#include "platform/memory.h"
#include "plugin/FallbackHandle.h"
#include "plugin/HandleWrappers.h"
#include "plugin/PString.h"

namespace {

// Every case runs over the host's handles and over the fallback handles (no table).
class HandleWrappersTest : public ::testing::TestWithParam<bool> {
 protected:
  // Clears any allocation failure still armed, so it cannot reach the next test.
  void TearDown() override { plat::memory_test::FailNextAllocations(0); }
  const plat::host::HandleProcs* procs() { return GetParam() ? &host_.handle_procs() : nullptr; }

  plat::host::Handle HandleWith(const std::string& bytes) {
    plat::host::Handle handle = HandleNew(procs(), static_cast<plat::host::int32>(bytes.size()));
    std::memcpy(HandleLock(procs(), handle, false), bytes.data(), bytes.size());
    HandleUnlock(procs(), handle);
    return handle;
  }
  // The length comes from the handle's size, because the contents carry no terminator.
  std::string Bytes(plat::host::Handle handle) {
    const plat::host::int32 size = HandleGetSize(procs(), handle);
    std::string bytes(HandleLock(procs(), handle, false), static_cast<std::size_t>(size));
    HandleUnlock(procs(), handle);
    return bytes;
  }

  testhost::DemandingHost host_;
};

TEST_P(HandleWrappersTest, HandleToCStringCopiesWhatFits) {
  plat::host::Handle handle = HandleWith("0123456789");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Four bytes of room hold three characters and the NUL; the 'x' at index 4 shows that nothing is
  // written past the given size.
  HandleToCString(procs(), handle, buffer, 4);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(buffer[4], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  HandleToCString(procs(), handle, buffer, 0);  // a zero-length buffer: nothing written
  EXPECT_EQ(buffer[0], 'x');

  HandleToCString(procs(), handle, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "0123456");
  HandleDispose(procs(), handle);
}

TEST_P(HandleWrappersTest, StringsToHandlesAndBack) {
  plat::host::Handle from_c = CStringToHandle(procs(), "abc");
  EXPECT_EQ(Bytes(from_c), "abc");  // no terminator
  PString s;
  HandleToPString(procs(), from_c, s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1)), "abc");
  EXPECT_EQ(s[0], 3);

  CStringToPString("hello", s);
  plat::host::Handle from_p = PStringToHandle(procs(), s);
  EXPECT_EQ(Bytes(from_p), "hello");
  EXPECT_EQ(HandleDeref(from_p), HandleLock(procs(), from_p, false));
  HandleUnlock(procs(), from_p);
  HandleDispose(procs(), from_c);
  HandleDispose(procs(), from_p);
}

TEST_P(HandleWrappersTest, ThreeBigEndianIntsAndTheVersionText) {
  // The explicit length 12 is needed because the text holds NULs and would otherwise end at the
  // first one. The bytes 00 00 00 0b read as 11, high byte first.
  plat::host::Handle handle = HandleWith(std::string("\0\0\0\x0b\0\0\0\x02\0\0\0\x01", 12));
  plat::host::int32 a = -1, b = -1, c = -1;
  HandleReadThreeInts(procs(), handle, &a, &b, &c);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 1);
  PString text;
  HandleToVersionText(procs(), handle, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1)), "11.2.1");

  // Eleven bytes are one short of three 4-byte integers. The outputs still hold 11, 2 and 1 from
  // the first read, so the zeros show that they were overwritten.
  plat::host::Handle short_handle = HandleWith(std::string(11, '\x7f'));
  HandleReadThreeInts(procs(), short_handle, &a, &b, &c);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  HandleDispose(procs(), handle);
  HandleDispose(procs(), short_handle);
}

TEST_P(HandleWrappersTest, AppendGrowsOrCreatesTheTarget) {
  plat::host::Handle source = HandleWith("def");
  plat::host::Handle target = HandleWith("abc");
  EXPECT_EQ(HandleAppend(procs(), &target, source), 0);
  EXPECT_EQ(Bytes(target), "abcdef");

  // HandleCopyNew creates the target itself and needs it to be null; once fresh is set, the same
  // call is refused.
  plat::host::Handle fresh = nullptr;
  EXPECT_EQ(HandleCopyNew(procs(), &fresh, source), 0);
  EXPECT_EQ(Bytes(fresh), "def");
  EXPECT_EQ(HandleCopyNew(procs(), &fresh, source), -50);  // the target is not null
  EXPECT_EQ(HandleAppend(procs(), nullptr, source), -50);
  EXPECT_EQ(HandleAppend(procs(), &target, nullptr), 0);  // an empty source adds nothing
  EXPECT_EQ(Bytes(target), "abcdef");
  for (plat::host::Handle handle : {source, target, fresh}) HandleDispose(procs(), handle);
}

INSTANTIATE_TEST_SUITE_P(HostAndFallback, HandleWrappersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HostHandles" : "FallbackHandles"; });

TEST(HandleWrappers, FailedResizeAnswersTheErrorAndLosesNothing) {
  plat::host::Handle target = HandleNew(nullptr, 3);
  std::memcpy(HandleLock(nullptr, target, false), "abc", 3);
  plat::host::Handle source = HandleNew(nullptr, 1 << 16);

  // Each call that must fail gets its own armed failure. Afterwards the target must still have its
  // 3 bytes, so a failed resize may not free or cut the old block.
  plat::memory_test::FailNextAllocations(1);
  EXPECT_EQ(HandleSetSize(nullptr, target, 1 << 20), -108);
  plat::memory_test::FailNextAllocations(1);
  EXPECT_EQ(HandleAppend(nullptr, &target, source), -108);
  plat::memory_test::FailNextAllocations(0);
  EXPECT_EQ(HandleGetSize(nullptr, target), 3);
  EXPECT_EQ(std::string(HandleLock(nullptr, target, false), 3), "abc");
  HandleDispose(nullptr, target);
  HandleDispose(nullptr, source);
}

TEST(HandleWrappers, FailedLockIsNotFollowedByAnUnlock) {
  testhost::DemandingHost host;
  const plat::host::HandleProcs* procs = &host.handle_procs();
  plat::host::Handle source = HandleNew(procs, 12);
  plat::host::Handle target = HandleNew(procs, 4);
  // Locks start to fail only once both handles exist, so the calls below fail at the lock and not
  // while their input is made.
  host.handles().fail_locks = true;

  // The old content "x" shows that a failed lock still writes an empty string.
  char text[8] = "x";
  HandleToCString(procs, source, text, sizeof text);
  EXPECT_STREQ(text, "");
  PString s;
  HandleToPString(procs, source, s);
  EXPECT_EQ(s[0], 0);
  plat::host::int32 a = -1, b = -1, c = -1;
  HandleReadThreeInts(procs, source, &a, &b, &c);
  EXPECT_EQ(a | b | c, 0);
  EXPECT_EQ(CStringToHandle(procs, "abc"), nullptr);  // not left behind unfilled
  EXPECT_EQ(HandleAppend(procs, &target, source), -108);

  host.handles().fail_locks = false;
  // The two live handles are source and target, so CStringToHandle left none of its own. Lock
  // counts of 0 and no complaints mean that locks and unlocks stayed paired.
  EXPECT_EQ(host.handles().live(), 2);
  EXPECT_EQ(host.handles().LockCount(source), 0);
  EXPECT_EQ(host.handles().LockCount(target), 0);
  EXPECT_TRUE(host.Complaints().empty()) << host.Complaints().front();
  HandleDispose(procs, source);
  HandleDispose(procs, target);
}

TEST(HandleWrappers, HostTableWithoutLockEntriesIsNotUsed) {
  testhost::DemandingHost host;
  // The unary plus turns each lambda into a plain function pointer, giving both the one type that
  // the braced list needs.
  for (auto clear : {+[](plat::host::HandleProcs& p) { p.lockProc = nullptr; },
                     +[](plat::host::HandleProcs& p) { p.unlockProc = nullptr; }}) {
    // A new copy each round, so that one entry at a time is missing.
    plat::host::HandleProcs procs = host.handle_procs();
    clear(procs);
    plat::host::Handle handle = HandleNew(&procs, 10);
    EXPECT_TRUE(IsFallbackHandle(handle));
    EXPECT_EQ(host.handles().live(), 0);
    HandleDispose(&procs, handle);
  }
}

TEST(HandleWrappers, NullHandleIsNotHandedToTheHost) {
  testhost::DemandingHost host;
  HandleDispose(&host.handle_procs(), nullptr);
  EXPECT_TRUE(host.Complaints().empty());
}

}  // namespace
