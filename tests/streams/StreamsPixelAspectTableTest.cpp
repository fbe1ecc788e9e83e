// The pixel aspect of picture sizes: the table's display sizes, the widescreen rows left out,
// and the square default for sizes the table does not hold.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "streams/StreamsPixelAspectTable.h"

namespace {

TEST(StreamsPixelAspectTest, PictureSizesAndTheSquareDefault) {
  struct Case {
    std::int32_t w, h, x, y;
  };
  const Case cases[] = {{720, 486, 10, 11},  {720, 480, 10, 11}, {720, 576, 16, 15}, {1920, 1080, 1, 1},
                        {1280, 720, 1, 1},   {3840, 2160, 1, 1}, {4096, 2160, 1, 1}, {1440, 1080, 1, 1},
                        {960, 720, 1, 1},    {2048, 1556, 1, 1}, {2048, 1080, 1, 1}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    std::int32_t x = 0, y = 0;
    StreamsPixelAspect(c.w, c.h, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y)) << c.w << "x" << c.h;
  }
}

TEST(StreamsPixelAspectTest, EveryDisplaySizeIsAPictureSizeOfTheTable) {
  std::set<std::pair<std::int32_t, std::int32_t>> pictures;
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) pictures.insert({row.width, row.height});
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    EXPECT_TRUE(pictures.count({row.display_width, row.display_height})) << row.width << "x" << row.height;
    EXPECT_GT(row.numerator, 0);
    EXPECT_GT(row.denominator, 0);
  }
}

}  // namespace
