/*
 * Checks the mapping between pixel format ids and the card's frame-buffer formats, and the width
 * and aspect lookups by kind. Values without a counterpart have fixed answers: id 0 in one
 * direction, the end marker in the other. The lookups return whether they changed anything and
 * pass other input through.
 */
#include "system/VYXPixelFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(VYXPixelFormat, HoldsAnId) {
  VYXPixelFormat format;
  EXPECT_EQ(format.Get(), 0u);
  format.Set(7);
  EXPECT_EQ(format.Get(), 7u);
  EXPECT_EQ(VYXPixelFormatQvb7(21).Get(), 21u);
}

// Ids 1 to 21 are the card's frame-buffer formats 0 to 20, both ways.
TEST(VYXPixelFormatQvb7, IdsRoundTrip) {
  // Ids are one above the card's values, which leaves 0 free to mean no format.
  for (std::uint32_t id = 1; id <= 21; ++id) {
    const QVB7FrameBufferFormat format = VYXPixelFormatQvb7::ToQvb7(id);
    EXPECT_EQ(static_cast<std::uint32_t>(format), id - 1);
    EXPECT_EQ(VYXPixelFormatQvb7::FromQvb7(format), id);
  }
}

TEST(VYXPixelFormatQvb7, UnmatchedValues) {
  EXPECT_EQ(VYXPixelFormatQvb7::ToQvb7(1), kQVB7Fbf10BitYCbCr);
  EXPECT_EQ(VYXPixelFormatQvb7::ToQvb7(0), kQVB7FrameBufferFormatEnd);
  // 22 is the first id past the end. It must not reach the card's format 21, which has no id.
  EXPECT_EQ(VYXPixelFormatQvb7::ToQvb7(22), kQVB7FrameBufferFormatEnd);
  EXPECT_EQ(VYXPixelFormatQvb7::ToQvb7(0xFFFFFFFFu), kQVB7FrameBufferFormatEnd);
  EXPECT_EQ(VYXPixelFormatQvb7::FromQvb7(kQVB7Fbf10BitARGB), 0u);  // 21: no id
  EXPECT_EQ(VYXPixelFormatQvb7::FromQvb7(kQVB7Fbf16BitARGB), 0u);
  EXPECT_EQ(VYXPixelFormatQvb7::FromQvb7(kQVB7FrameBufferFormatEnd), 0u);
  EXPECT_EQ(VYXPixelFormatQvb7::FromQvb7(QVB7FrameBufferFormat{-1}), 0u);
}

// Each kind swaps one pair of widths: 1280 and 1920 for kind 1, 1280 and 960 for kind 2, 1440 and
// 1920 for kind 4. Any other width tried is returned unchanged with false.
TEST(VYXPixelFormat, ScaledWidths) {
  struct Case {
    std::int32_t kind;
    std::int32_t width;
    std::int32_t out;
    bool mapped;
  };
  const Case cases[] = {
      {1, 1280, 1920, true}, {1, 1920, 1280, true}, {1, 960, 960, false},
      {2, 1280, 960, true},  {2, 960, 1280, true},  {2, 1920, 1920, false},
      {4, 1440, 1920, true}, {4, 1920, 1440, true}, {4, 1280, 1280, false},
      {3, 1280, 1280, false}, {0, 1920, 1920, false}, {-1, 1440, 1440, false},
  };
  for (const Case& c : cases) {
    // The start value is no expected width, so it shows that the output is written even when
    // nothing is mapped.
    std::int32_t out = -7;
    EXPECT_EQ(VYXPixelFormat::QueryScaledWidth(c.kind, c.width, &out), c.mapped)
        << c.kind << " " << c.width;
    EXPECT_EQ(out, c.out) << c.kind << " " << c.width;
  }
  EXPECT_FALSE(VYXPixelFormat::QueryScaledWidth(1, 1280, nullptr));
}

// For kinds 1, 2 and 4 an equal pair is replaced by the kind's ratio, so 16:16 becomes 3:2 for
// kind 1. An unequal pair such as 16:9, or another kind, passes through.
TEST(VYXPixelFormat, PixelAspects) {
  struct Case {
    std::int32_t kind;
    std::int32_t a;
    std::int32_t b;
    std::int32_t x;
    std::int32_t y;
    bool square;
  };
  const Case cases[] = {
      {1, 16, 16, 3, 2, true},  {2, 16, 16, 4, 3, true},  {4, 1, 1, 4, 3, true},
      {2, 16, 9, 16, 9, false}, {3, 16, 16, 16, 16, false}, {0, 5, 5, 5, 5, false},
  };
  for (const Case& c : cases) {
    std::int32_t x = -7;
    std::int32_t y = -7;
    EXPECT_EQ(VYXPixelFormat::QueryPixelAspect(c.kind, c.a, c.b, &x, &y), c.square) << c.kind;
    EXPECT_EQ(x, c.x) << c.kind;
    EXPECT_EQ(y, c.y) << c.kind;
  }
}

}  // namespace
