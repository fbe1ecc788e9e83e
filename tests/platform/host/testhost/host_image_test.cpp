// The test host's document: bitmap, grayscale, indexed and RGB descriptions, deliveries of
// bands, and read-back of what was stored.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/testhost/demanding_host.h"

namespace {

using namespace plat::host;

// Fills in a delivery of a single plane with one byte per column. The same data pointer serves
// both ways: the host reads from it normally and writes into it when read_back is set, so a
// read-back needs a buffer as large as the rectangle at the given row bytes.
void Band(AcquireRecord& r, void* data, Rect rect, int16 plane, int32 row_bytes, bool read_back) {
  r.data = data;
  r.theRect = rect;
  r.loPlane = plane;
  r.hiPlane = plane;
  r.colBytes = 1;
  r.rowBytes = row_bytes;
  // No step between planes is needed when loPlane and hiPlane are the same.
  r.planeBytes = 0;
  r.wantReadBack = read_back ? 1 : 0;
}

// Calls Describe directly, without a delivery. The taken rows pair bitmap with depth 1 and one
// plane, and the other modes with depth 8; five RGB planes are too many.
TEST(HostImage, DescriptionsTheHostTakes) {
  struct Case {
    int16 mode;
    int16 depth;
    int16 planes;
    bool taken;
  } cases[] = {
      {plugInModeBitmap, 1, 1, true},        {plugInModeBitmap, 1, 2, false},
      {plugInModeBitmap, 8, 1, false},       {plugInModeGrayScale, 8, 2, true},
      {plugInModeIndexedColor, 8, 2, true},  {plugInModeRGBColor, 8, 4, true},
      {plugInModeGrayScale, 1, 1, false},    {plugInModeRGBColor, 16, 3, false},
      {plugInModeRGBColor, 8, 5, false},
  };
  for (const Case& c : cases) {
    testhost::DemandingHost host;
    AcquireRecord& r = host.record();
    r.PluginUsing32BitCoordinates = 0;
    r.imageSize = Point{3, 10};
    r.imageMode = c.mode;
    r.depth = c.depth;
    r.planes = c.planes;
    EXPECT_EQ(host.image().Describe(r), c.taken) << c.mode << " " << c.depth << " " << c.planes;
  }
}

TEST(HostImage, BitmapBandsAreWholeBytesAndComeBackOnReadBack) {
  testhost::DemandingHost host;
  AcquireRecord& r = host.record();
  r.PluginUsing32BitCoordinates = 0;
  r.imageSize = Point{2, 10};  // 10 columns: 2 bytes a row, the last with 6 padding bits
  r.imageMode = plugInModeBitmap;
  r.depth = 1;
  r.planes = 1;
  r.canReadBack = 1;
  ASSERT_TRUE(host.image().Describe(r));
  // Rows start 3 bytes apart but carry 2 bytes of image, so the third byte of each must not reach
  // the store: 4 bytes are kept from these 6.
  std::uint8_t rows[2 * 3] = {0x81, 0xC0, 0, 0x7E, 0x40, 0};  // row bytes 3
  Band(r, rows, Rect{0, 0, 2, 10}, 0, 3, false);
  EXPECT_EQ(r.advanceState(), noErr);
  EXPECT_EQ(host.image().pixels(), (std::vector<std::uint8_t>{0x81, 0xC0, 0x7E, 0x40}));

  std::uint8_t back[3] = {};
  // Asks for row 1 alone, so the first byte returned must be 0x7E and not the 0x81 of row 0.
  Band(r, back, Rect{1, 0, 2, 10}, 0, 3, true);
  EXPECT_EQ(r.advanceState(), noErr);
  EXPECT_EQ(back[0], 0x7E);
  EXPECT_EQ(back[1], 0x40);
  EXPECT_EQ(host.image().read_backs(), 1);
  EXPECT_TRUE(host.Complaints().empty());

  Band(r, rows, Rect{0, 4, 1, 10}, 0, 3, false);  // starts inside a byte
  EXPECT_EQ(r.advanceState(), paramErr);
  // The record field is the host's offer; withdrawing it makes the same kind of request fail.
  r.canReadBack = 0;
  Band(r, back, Rect{0, 0, 1, 10}, 0, 3, true);  // read-back the host did not offer
  EXPECT_EQ(r.advanceState(), paramErr);
  EXPECT_EQ(host.Complaints().size(), 2u);
}

TEST(HostImage, IndexedImagesKeepTheirColourTablesAndPlanesComeOneAtATime) {
  testhost::DemandingHost host;
  AcquireRecord& r = host.record();
  r.PluginUsing32BitCoordinates = 0;
  r.imageSize = Point{1, 3};
  r.imageMode = plugInModeIndexedColor;
  r.depth = 8;
  r.planes = 2;
  // The tables go into the record before Describe, which is when the image takes them. Each
  // follows its own formula so that swapped tables would show: green entry 10 is 245, blue entry
  // 255 is 127 by integer division.
  for (int i = 0; i < 256; ++i) {
    r.redLUT[i] = static_cast<std::uint8_t>(i);
    r.greenLUT[i] = static_cast<std::uint8_t>(255 - i);
    r.blueLUT[i] = static_cast<std::uint8_t>(i / 2);
  }
  ASSERT_TRUE(host.image().Describe(r));
  EXPECT_EQ(host.image().green_lut()[10], 245);
  EXPECT_EQ(host.image().blue_lut()[255], 127);
  std::uint8_t plane0[3] = {1, 2, 3};
  std::uint8_t plane1[3] = {7, 8, 9};
  Band(r, plane0, Rect{0, 0, 1, 3}, 0, 3, false);
  EXPECT_EQ(r.advanceState(), noErr);
  Band(r, plane1, Rect{0, 0, 1, 3}, 1, 3, false);
  EXPECT_EQ(r.advanceState(), noErr);
  // Pixels are stored with their planes side by side, so plane 1 fills every second byte and
  // leaves the values of plane 0 alone.
  EXPECT_EQ(host.image().pixels(), (std::vector<std::uint8_t>{1, 7, 2, 8, 3, 9}));
  EXPECT_TRUE(host.Complaints().empty());
}

}  // namespace
