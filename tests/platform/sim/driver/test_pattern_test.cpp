// The simulated card's pictures by frame geometry: the plain rasters and the VANC ones with
// their extra lines (1080: 32, tall 34; 720: 20; 525: 22, tall 28; 625: 22, tall 36;
// 2048 x 1556: 32), and no picture for the four-frame and unknown geometries.
#include <gtest/gtest.h>

#include "platform/sim/driver/test_pattern.h"

namespace {

TEST(SimTestPattern, PicturesOfEveryGeometry) {
  struct Case {
    std::uint32_t geometry, width, height;
  };
  const Case cases[] = {{0, 1920, 1080},  {1, 1280, 720},  {2, 720, 486},    {3, 720, 576},  {4, 1920, 1114},
                        {5, 2048, 1114},  {6, 720, 508},   {7, 720, 598},    {8, 1920, 1112}, {9, 1280, 740},
                        {10, 2048, 1080}, {11, 2048, 1556}, {12, 2048, 1588}, {13, 2048, 1112}, {14, 720, 514},
                        {15, 720, 612},   {16, 0, 0},      {17, 0, 0},       {99, 0, 0}};
  for (const Case& c : cases) {
    const plat::sim::PictureSize p = plat::sim::PictureOfGeometry(c.geometry);
    EXPECT_EQ(p.width, c.width) << c.geometry;
    EXPECT_EQ(p.height, c.height) << c.geometry;
    EXPECT_EQ(p.known(), c.width != 0) << c.geometry;
  }
}

}  // namespace
