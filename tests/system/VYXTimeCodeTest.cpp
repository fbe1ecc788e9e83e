#include "system/VYXTimeCode.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t Count(std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t f,
                    const VYXTimeBase& base, bool drop) {
  VYXTimeCode tc;
  tc.SetHmsf(h, m, s, f, base, drop);
  return tc.GetFrame();
}

std::uint32_t Count2(std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t f,
                     const VYXTimeBase& base, bool drop) {
  VYXTimeCode2 tc;
  tc.SetHmsf(h, m, s, f, base, drop);
  return tc.GetFrame();
}

// An RP188 word pair from hours, minutes, seconds and frame digits.
struct Words {
  std::uint32_t low;
  std::uint32_t high;
};
Words Rp188(std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t f, bool drop,
            bool low_field, bool high_field) {
  Words w;
  w.low = (f % 10) | ((f / 10) << 8) | (drop ? 0x400u : 0u) | ((s % 10) << 16) | ((s / 10) << 24) |
          (low_field ? 1u << 27 : 0u);
  w.high = (m % 10) | ((m / 10) << 8) | ((h % 10) << 16) | ((h / 10) << 24) |
           (high_field ? 1u << 27 : 0u);
  return w;
}

TEST(VYXTimeCode, StartsAtZero) {
  EXPECT_EQ(VYXTimeCode().GetFrame(), 0u);
  EXPECT_EQ(VYXTimeCode2().GetFrame(), 0u);
  EXPECT_TRUE(VYXTimeCode2().IsHighFrameRate());
}

TEST(VYXTimeCode, Counts) {
  const VYXTimeBase ntsc(30000, 1001);
  const VYXTimeBase pal(25000, 1000);
  EXPECT_EQ(Count(0, 1, 0, 0, ntsc, true), 1800u);   // frames 0 and 1 do not exist: 2 + 1800 - 2
  EXPECT_EQ(Count(0, 1, 0, 1, ntsc, true), 1800u);
  EXPECT_EQ(Count(0, 10, 0, 0, ntsc, true), 17982u);  // 18000 - 2 x 9
  EXPECT_EQ(Count(1, 0, 0, 0, ntsc, true), 107892u);
  EXPECT_EQ(Count(1, 0, 0, 0, pal, false), 90000u);
  EXPECT_EQ(Count(0, 0, 1, 5, ntsc, false), 35u);
}

TEST(VYXTimeCode, ZeroTimeScaleOrDurationCountsZero) {
  for (const VYXTimeBase& base : {VYXTimeBase(30000, 0), VYXTimeBase(0, 1001)}) {
    EXPECT_EQ(Count(1, 2, 3, 4, base, false), 0u);
    EXPECT_EQ(Count(1, 2, 3, 4, base, true), 0u);
    EXPECT_EQ(Count2(1, 2, 3, 4, base, true), 0u);
  }
}

TEST(VYXTimeCode, DegenerateRatesDoNotConvertOutOfRange) {
  // Rates beyond any 32-bit count: the result is meaningless but defined. A rate past the
  // 64-bit range rounds to 0 frames a second, so one second counts 0; with drop frame and
  // no whole minute nothing is dropped either.
  EXPECT_EQ(Count(0, 0, 1, 0, VYXTimeBase(INT64_MAX, 1), false), 0u);
  EXPECT_EQ(Count(0, 0, 1, 0, VYXTimeBase(INT64_MIN, 1), true), 0u);
  EXPECT_EQ(Count(0, 0, 1, 7, VYXTimeBase(INT64_MIN, 1), true), 7u);
  // -30000/1001 = -29.97: trunc(-29.97 + 0.5) = -29 frames a second, in 32 bits 2^32 - 29.
  EXPECT_EQ(Count(0, 0, 1, 0, VYXTimeBase(-30000, 1001), true), 0xFFFFFFE3u);
  EXPECT_EQ(Count(0, 0, 2, 0, VYXTimeBase(-30000, 1001), false), 0xFFFFFFC6u);  // 2^32 - 58
}

// Walking every timecode of a drop-frame hour in order visits every count once, in order.
TEST(VYXTimeCode, DropFrameHourIsContinuous) {
  const VYXTimeBase ntsc(30000, 1001);
  std::uint32_t expected = 0;
  for (std::uint32_t m = 0; m < 60; ++m) {
    for (std::uint32_t s = 0; s < 60; ++s) {
      const std::uint32_t first = (s == 0 && m % 10 != 0) ? 2 : 0;
      for (std::uint32_t f = first; f < 30; ++f) {
        ASSERT_EQ(Count(0, m, s, f, ntsc, true), expected) << m << ":" << s << ";" << f;
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected, 107892u);
}

TEST(VYXTimeCode, RP188At25) {
  VYXTimeCode tc;
  tc.SetRP188(0xFFFFFFFFu, 0x02050104u, 0x00010002u, VYXTimeBase(25000, 1000));
  EXPECT_EQ(tc.GetFrame(), 93639u);  // 1:02:25:14
  VYXTimeCode2 tc2;
  tc2.SetRP188(0, 0x02050104u, 0x00010002u, VYXTimeBase(25000, 1000));
  EXPECT_EQ(tc2.GetFrame(), 93639u);
}

TEST(VYXTimeCode, RP188ReadsAllDigits) {
  const Words w = Rp188(23, 59, 59, 29, false, false, false);
  VYXTimeCode tc;
  tc.SetRP188(0, w.low, w.high, VYXTimeBase(30000, 1000));
  EXPECT_EQ(tc.GetFrame(), Count(23, 59, 59, 29, VYXTimeBase(30000, 1000), false));
  // The bits beside the digits are ignored at 30 fps, the field bits among them.
  tc.SetRP188(0, w.low | 0xF8F0F8F0u, w.high | 0xFCF0F8F0u, VYXTimeBase(30000, 1000));
  EXPECT_EQ(tc.GetFrame(), Count(23, 59, 59, 29, VYXTimeBase(30000, 1000), false));
}

TEST(VYXTimeCode, RP188DropFlag) {
  const Words w = Rp188(0, 1, 0, 2, true, false, false);
  EXPECT_TRUE(VYXTimeCode2::IsRP188DropFrame(w.low));
  EXPECT_FALSE(VYXTimeCode2::IsRP188DropFrame(w.low & ~0x400u));
  VYXTimeCode tc;
  tc.SetRP188(0, w.low, w.high, VYXTimeBase(30000, 1001));
  EXPECT_EQ(tc.GetFrame(), 1800u);
}

// At the 60-family rates the frame digits count frame pairs and a field bit picks the frame:
// bit 27 of the high word at 50 fps, of the low word at 59.94 and 60.
TEST(VYXTimeCode, RP188FieldBitAtHighRates) {
  struct Case {
    VYXTimeBase base;
    bool low_field;
    bool high_field;
    std::uint32_t frames;
  };
  const Case cases[] = {
      {VYXTimeBase(50000, 1000), false, true, 2 * 12 + 1},
      {VYXTimeBase(50000, 1000), true, false, 2 * 12},
      {VYXTimeBase(60000, 1000), true, false, 2 * 12 + 1},
      {VYXTimeBase(60000, 1000), false, true, 2 * 12},
      {VYXTimeBase(60000, 1001), true, false, 2 * 12 + 1},
      {VYXTimeBase(30000, 1000), true, true, 12},
  };
  for (const Case& c : cases) {
    const Words w = Rp188(0, 0, 3, 12, false, c.low_field, c.high_field);
    VYXTimeCode tc;
    tc.SetRP188(0, w.low, w.high, c.base);
    EXPECT_EQ(tc.GetFrame(), Count(0, 0, 3, c.frames, c.base, false)) << c.base.GetFrameTimeScale();
  }
}

TEST(VYXTimeCode2, BelowHighRatesOrWithTheFlagClearAsVYXTimeCode) {
  const VYXTimeBase rates[] = {VYXTimeBase(30000, 1001), VYXTimeBase(25000, 1000),
                               VYXTimeBase(60000, 1001), VYXTimeBase(50000, 1000)};
  for (const VYXTimeBase& base : rates) {
    for (bool drop : {false, true}) {
      VYXTimeCode2 tc2;
      const bool high = base.GetFrameRateCode() >= kVYXFrameRate4795;
      if (high) tc2.SetHighFrameRate(false);
      tc2.SetHmsf(1, 3, 0, 1, base, drop);
      EXPECT_EQ(tc2.GetFrame(), Count(1, 3, 0, 1, base, drop)) << base.GetFrameTimeScale();
    }
  }
}

TEST(VYXTimeCode2, HighRatesWithoutDropCountAtTheFullRate) {
  for (const VYXTimeBase& base : {VYXTimeBase(60000, 1000), VYXTimeBase(50000, 1000),
                                  VYXTimeBase(48000, 1000), VYXTimeBase(60000, 1001)}) {
    const std::uint32_t per_second = static_cast<std::uint32_t>(base.GetFrameTimeScale() / 1000);
    for (std::uint32_t f : {0u, 1u, 2u, 37u, per_second - 1}) {
      EXPECT_EQ(Count2(2, 7, 9, f, base, false), (2 * 3600 + 7 * 60 + 9) * per_second + f)
          << base.GetFrameTimeScale() << " frame " << f;
    }
  }
}

// 59.94 drop frame at the full rate: a dropped minute skips the frame numbers 0 to 3, and
// every count of an hour is visited once, in order.
TEST(VYXTimeCode2, DropFrameAt5994IsContinuous) {
  const VYXTimeBase base(60000, 1001);
  std::uint32_t expected = 0;
  for (std::uint32_t m = 0; m < 60; ++m) {
    for (std::uint32_t s = 0; s < 60; ++s) {
      const std::uint32_t first = (s == 0 && m % 10 != 0) ? 4 : 0;
      for (std::uint32_t f = first; f < 60; ++f) {
        ASSERT_EQ(Count2(0, m, s, f, base, true), expected) << m << ":" << s << ";" << f;
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected, 2 * 107892u);
  EXPECT_EQ(Count2(0, 1, 0, 0, base, true), 3600u);
  EXPECT_EQ(Count2(0, 1, 0, 4, base, true), 3600u);
}

TEST(VYXTimeCode2, RP188At5994DropFrame) {
  // 0:01:00 frame pair 2, second field: full-rate frame 5.
  const Words w = Rp188(0, 1, 0, 2, true, true, false);
  VYXTimeCode2 tc;
  tc.SetRP188(0, w.low, w.high, VYXTimeBase(60000, 1001));
  EXPECT_EQ(tc.GetFrame(), 3601u);
}

}  // namespace
