/*
 * Checks the frame-rate table and the time base class against each other. Table rows are turned
 * into VYXTimeBase objects, whose rate codes and closeness answers must lead back to the same
 * rows. The remaining tests feed in scale and duration pairs directly, including negative pairs
 * and ones with a zero, and compare the resulting code or frames per second with fixed values.
 */
#include "system/VYXTimeBase.h"

#include <gtest/gtest.h>

#include <set>

#include "system/VYXSystemTime.h"

namespace {

TEST(VYXFrameRateTable, CodesRunOneToSixteenInOrder) {
  std::int32_t expected = 1;
  for (const VYXFrameRateRow& row : FrameRateTable) {
    EXPECT_EQ(row.code, expected++);
    EXPECT_GT(row.time_scale, 0);
    EXPECT_TRUE(row.frame_duration == 1000 || row.frame_duration == 1001) << row.code;
  }
}

TEST(VYXFrameRateTable, EveryRowIsCloseOnlyToItself) {
  for (const VYXFrameRateRow& row : FrameRateTable) {
    const VYXTimeBase rate(row.time_scale, row.frame_duration);
    EXPECT_EQ(rate.GetFrameRateCode(), row.code);
    // The inner loop also meets the row itself, so the diagonal must be close and every other pair
    // must not. This bounds the tolerance: 30000/1001 and 30000/1000 differ by only about 0.1
    // percent and still have to stay apart.
    for (const VYXFrameRateRow& other : FrameRateTable) {
      EXPECT_EQ(rate.IsCloseTo(VYXTimeBase(other.time_scale, other.frame_duration)),
                other.code == row.code)
          << row.code << " vs " << other.code;
    }
  }
}

TEST(VYXTimeBase, DefaultsAndCopies) {
  const VYXTimeBase base;
  EXPECT_EQ(base.GetFrameTimeScale(), 30000);
  EXPECT_EQ(base.GetFrameDuration(), 1001);
  EXPECT_EQ(base.GetAudioRate(), 48000);
  EXPECT_EQ(base.GetSystemTimeScale(), GetSystemFrequency());
  EXPECT_GT(base.GetSystemTimeScale(), 0);

  // Starts at a rate unlike the default, so the values read back below can only come from the
  // assignment.
  VYXTimeBase copy(25000, 1000);
  copy = base;
  std::int64_t scale = 0;
  std::int64_t duration = 0;
  copy.GetFrameRate(&scale, &duration);
  EXPECT_EQ(scale, 30000);
  EXPECT_EQ(duration, 1001);
  // Self-assignment must leave the rate intact.
  copy = copy;
  EXPECT_EQ(copy.GetFrameTimeScale(), 30000);
  // Both output pointers may be null; the call only has to return.
  copy.GetFrameRate(nullptr, nullptr);
}

TEST(VYXTimeBase, FrameRateCodes) {
  struct Case {
    std::int64_t time_scale;
    std::int64_t duration;
    VYXFrameRate code;
  };
  // The ratio decides, not the exact pair: 50/1 gets the code of 50 fps, and two negative signs
  // cancel out. 44100/1000 is 44.1, close to no row, so it has no code.
  const Case cases[] = {
      {24000, 1001, kVYXFrameRate2398},
      {30000, 1000, kVYXFrameRate30},
      {44100, 1000, kVYXFrameRateNone},
      {29970, 1000, kVYXFrameRate2997},  // ratio about 1.00000 to 30000/1001
      {50, 1, kVYXFrameRate50},
      {-60000, -1001, kVYXFrameRate5994},
      {30000, 0, kVYXFrameRateNone},  // never divides by the zero duration
      {0, 1001, kVYXFrameRateNone},
      {0, 0, kVYXFrameRateNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VYXTimeBase(c.time_scale, c.duration).GetFrameRateCode(), c.code)
        << c.time_scale << "/" << c.duration;
  }
}

TEST(VYXTimeBase, ZeroRatesAreCloseToNothing) {
  const VYXTimeBase zero_duration(30000, 0);
  const VYXTimeBase zero_scale(0, 1001);
  for (const VYXTimeBase* degenerate : {&zero_duration, &zero_scale}) {
    // Closeness is not reflexive here: a rate with a zero in it is not even close to itself, so it
    // can never match a table row.
    EXPECT_FALSE(degenerate->IsCloseTo(*degenerate));
    EXPECT_FALSE(degenerate->IsCloseTo(VYXTimeBase()));
    EXPECT_FALSE(VYXTimeBase().IsCloseTo(*degenerate));
  }
}

// The expected values are the exact quotients rounded by hand to the nearest float (24-bit
// significand, ties to even): 30000/1001 = 29.97002997... lies between 15712927 x 2^-19 and
// the next float, nearer the first (29.970029830...); 24000/1001 = 23.976023976... rounds to
// 12570342 x 2^-19 (23.976024627...); 60000/1001 is twice 30000/1001, one binade up.
TEST(VYXTimeBase, FramesPerSecondInSinglePrecision) {
  struct Case {
    std::int64_t time_scale;
    std::int64_t duration;
    float frames_per_second;
  };
  const Case cases[] = {
      {30000, 1001, 0x1.df853ep+4f},   // 15712927 x 2^-19
      {24000, 1001, 0x1.7f9dccp+4f},   // 12570342 x 2^-19
      {60000, 1001, 0x1.df853ep+5f},   // 15712927 x 2^-18
      {-60000, -1001, 0x1.df853ep+5f},
      {25000, 1000, 25.0f},
      {50, 1, 50.0f},
      {30000, 0, 0.0f},  // no division by the zero duration
      {0, 1001, 0.0f},
  };
  for (const Case& c : cases) {
    // Compares floats exactly, without a tolerance, so a result one float away from the correctly
    // rounded quotient fails.
    EXPECT_EQ(VYXTimeBase(c.time_scale, c.duration).GetFramesPerSecond(), c.frames_per_second)
        << c.time_scale << "/" << c.duration;
  }
}

}  // namespace
