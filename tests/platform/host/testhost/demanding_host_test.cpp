/*
 * Drives the test host through its own tables and records, the way a module would, and checks two
 * things after a step: the result code and the list of complaints the host has gathered. The
 * handle and buffer tests follow one block from allocation to a use after its release, which must
 * add a complaint. The delivery tests describe an image, fill in the acquire record and call
 * advanceState, which copies the pixels or refuses them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/testhost/demanding_host.h"

namespace {

using namespace plat::host;

TEST(DemandingHost, HandlesMoveOnTheLastUnlockAndKeepTheirContents) {
  testhost::DemandingHost host;
  testhost::HostHandles& handles = host.handles();
  Handle handle = handles.New(16);
  char* first = handles.Lock(handle);
  // Nine bytes are the eight letters and the NUL, which the string compares below depend on.
  std::memcpy(first, "contents", 9);
  EXPECT_EQ(handles.Lock(handle), first);  // nested lock: same block
  handles.Unlock(handle);
  EXPECT_EQ(*handle, first);  // still locked once
  handles.Unlock(handle);
  // The address in first is stale from here on, so it is only compared and never read through.
  EXPECT_NE(*handle, first);
  EXPECT_STREQ(*handle, "contents");
  EXPECT_EQ(handles.SetSize(handle, 4096), noErr);
  EXPECT_STREQ(*handle, "contents");
  handles.Lock(handle);
  EXPECT_EQ(handles.SetSize(handle, 8), memWZErr);  // a locked handle does not move
  handles.Unlock(handle);
  handles.Dispose(handle);
  EXPECT_TRUE(host.Complaints().empty());

  handles.Unlock(handle);  // the module may not touch a disposed handle
  EXPECT_EQ(host.Complaints().size(), 1u);
}

TEST(DemandingHost, BuffersStayWithinTheSpaceLimit) {
  testhost::DemandingHost host(testhost::HostOptions{1000});
  BufferID a = nullptr, b = nullptr;
  EXPECT_EQ(host.buffers().Allocate(600, &a), noErr);
  EXPECT_EQ(host.buffers().Space(), 400);
  // 600 of the 1000 bytes are in use, so a second 600 does not fit in the remaining 400. The
  // refusal must leave the output ID null.
  EXPECT_EQ(host.buffers().Allocate(600, &b), memFullErr);
  EXPECT_EQ(b, nullptr);
  host.buffers().Free(a);
  EXPECT_EQ(host.buffers().Space(), 1000);
  // Freeing the same ID again must not raise the space above 1000 a second time; it is recorded as
  // a complaint.
  host.buffers().Free(a);
  EXPECT_EQ(host.Complaints().size(), 1u);
}

// A 4 x 2 RGBA image described the way a module does at Start.
void Describe(AcquireRecord& r) {
  r.imageMode = plugInModeRGBColor;
  r.depth = 8;
  r.planes = 4;
  r.PluginUsing32BitCoordinates = 1;
  // The vertical size comes first: 2 rows, 4 columns.
  r.imageSize32 = VPoint{2, 4};
}

TEST(DemandingHost, AdvanceStateChecksTheDeliveryAgainstTheDescription) {
  struct Case {
    const char* what;
    void (*change)(AcquireRecord&);
    bool accepted;
  } cases[] = {
      {"whole image", [](AcquireRecord&) {}, true},
      {"rectangle too wide", [](AcquireRecord& r) { r.theRect32.right = 5; }, false},
      {"empty rectangle", [](AcquireRecord& r) { r.theRect32.bottom = 0; }, false},
      {"plane beyond the image", [](AcquireRecord& r) { r.hiPlane = 4; }, false},
      {"planes reversed", [](AcquireRecord& r) { r.loPlane = 2, r.hiPlane = 1; }, false},
      {"columns narrower than the planes", [](AcquireRecord& r) { r.colBytes = 3; }, false},
      {"rows narrower than the columns", [](AcquireRecord& r) { r.rowBytes = 15; }, false},
      {"two bytes a plane", [](AcquireRecord& r) { r.planeBytes = 2; }, false},
      {"no data", [](AcquireRecord& r) { r.data = nullptr; }, false},
  };
  // A case spoils one field of an otherwise good delivery, so a refusal can be traced to that
  // field.
  for (const Case& c : cases) {
    testhost::DemandingHost host;
    AcquireRecord& r = host.record();
    Describe(r);
    std::uint8_t pixels[2 * 16];
    for (int i = 0; i < 32; ++i) pixels[i] = static_cast<std::uint8_t>(i);
    r.data = pixels;
    r.theRect32 = VRect{0, 0, 2, 4};
    r.loPlane = 0;
    r.hiPlane = 3;
    r.colBytes = 4;
    r.rowBytes = 16;
    r.planeBytes = 1;
    r.wantReadBack = 0;
    c.change(r);
    const OSErr result = r.advanceState();
    EXPECT_EQ(result == noErr, c.accepted) << c.what;
    EXPECT_EQ(host.Complaints().empty(), c.accepted) << c.what;
    if (c.accepted) {
      // The layout matches the stored one, so byte 5 is row 0, column 1, plane 1.
      EXPECT_EQ(host.image().pixels()[5], 5);
      EXPECT_EQ(host.image().pixels()[31], 31);
    }
  }
}

TEST(DemandingHost, AdvanceStateRefusesDataRunningPastItsBuffer) {
  testhost::DemandingHost host;
  AcquireRecord& r = host.record();
  Describe(r);
  BufferID id = nullptr;
  // Two rows of 16 bytes need 32, so the last plane of the last pixel falls outside the block.
  ASSERT_EQ(host.buffers().Allocate(31, &id), noErr);  // one byte short of the image
  r.data = host.buffers().Lock(id);
  r.theRect32 = VRect{0, 0, 2, 4};
  r.loPlane = 0;
  r.hiPlane = 3;
  r.colBytes = 4;
  r.rowBytes = 16;
  r.planeBytes = 1;
  r.wantReadBack = 0;
  EXPECT_EQ(r.advanceState(), paramErr);
  host.buffers().Unlock(id);
  host.buffers().Free(id);
}

}  // namespace

namespace {

TEST(ResultNames, NamedAndUnnamedCodes) {
  EXPECT_EQ(plat::host::DescribeResult(-36), "ioErr (-36)");
  EXPECT_EQ(plat::host::DescribeResult(-128), "userCanceledErr (-128)");
  EXPECT_EQ(plat::host::DescribeResult(-30900), "errPlugInHostInsufficient (-30900)");
  EXPECT_EQ(plat::host::DescribeResult(-5), "error (-5)");
}

}  // namespace
