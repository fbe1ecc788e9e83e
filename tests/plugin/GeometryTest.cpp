/*
 * Checks the rectangle helpers on one rectangle that is set, hit-tested, moved and shrunk in turn,
 * so each step starts from the numbers the last one left, and the tick counter on a virtual clock.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "plugin/Geometry.h"
#include "plugin/Ticks.h"

namespace {

// Packs h into the high 16 bits and v into the low 16; the step through uint16_t keeps the sign
// bits of a negative v out of h.
std::int32_t PointAt(std::int16_t v, std::int16_t h) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(h)) << 16) |
                                   static_cast<std::uint16_t>(v));
}

TEST(Geometry, RectanglesAndPoints) {
  plat::host::Rect r{};
  ASSERT_TRUE(RectSet(&r, 10, 20, 110, 70));  // left, top, right, bottom
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 70);
  EXPECT_EQ(r.right, 110);
  // The left and top edges are inside, the right and bottom edges are not: v 69 is in, v 70 is
  // out.
  struct Case {
    std::int16_t v, h;
    bool inside;
  } cases[] = {{20, 10, true}, {69, 109, true}, {70, 50, false}, {40, 110, false}, {19, 50, false}, {40, 9, false}};
  for (const Case& c : cases) EXPECT_EQ(RectContainsPoint(PointAt(c.v, c.h), &r), c.inside) << c.v << "," << c.h;

  ASSERT_TRUE(RectOffset(&r, 5, -20));
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.right, 115);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 50);
  ASSERT_TRUE(RectInset(&r, 5, 10));
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom, 40);

  EXPECT_FALSE(RectSet(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(RectOffset(nullptr, 1, 1));
  EXPECT_FALSE(RectInset(nullptr, 1, 1));
  EXPECT_FALSE(RectContainsPoint(0, nullptr));
}

TEST(Ticks, SixtyTicksASecondOnTheClock) {
  ASSERT_TRUE(plat::clock::IsVirtual());
  const std::uint32_t before = TickCount();
  plat::clock::AdvanceMilliseconds(1700);  // 100 periods of 17 ms
  EXPECT_EQ(TickCount() - before, 100u);
}

}  // namespace
