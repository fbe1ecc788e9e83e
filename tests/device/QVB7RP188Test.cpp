// RP188 words from frame counts and timecodes, checked against words worked out by hand from
// the ST 12-1 bit layout, and read back through the timecode decoder of the base library.
#include "device/QVB7RP188.h"

#include <gtest/gtest.h>

#include "system/VYXTimeCode.h"

namespace {

struct WordCase {
  std::uint32_t count;
  std::uint32_t format;
  const char* text;
  std::uint32_t low;
  std::uint32_t high;
};

// Low: frame units 0-3, frame tens 8-9, drop 10, second units 16-19, second tens 24-26, rate
// units 20-23 and tens 28-31, field 27 outside the 25 family. High: minute units 0-3, tens
// 8-10, hour units 16-19, tens 24-25, field 27 in the 25 family.
constexpr WordCase kWordCases[] = {
    {0, 3, "00:00:00:00", 0x30000000u, 0x00000000u},
    {1800, 4, "00:01:00;02", 0x30000402u, 0x00000001u},      // a dropped minute starts at frame 2
    {17982, 4, "00:10:00;00", 0x30000400u, 0x00000100u},     // every tenth minute drops nothing
    {17981, 4, "00:09:59;29", 0x35090609u, 0x00000009u},
    {90000, 2, "01:00:00:00", 0x20500000u, 0x00010000u},
    {59, 6, "00:00:00:59", 0x68000209u, 0x00000000u},        // field 1, frame pair 29
    {2073600, 1, "00:00:00:00", 0x20400000u, 0x00000000u},   // one day at 24 fps wraps
    {3600, 7, "00:01:00;04", 0x60000402u, 0x00000001u},      // 59.94 drops four numbers
    {51, 5, "00:00:01:01", 0x50010000u, 0x08000000u},        // 50 fps: field in the high word
    {86399 * 25 + 24, 2, "23:59:59:24", 0x25590204u, 0x02030509u},
};

TEST(RP188Words, FromFrameCounts) {
  for (const WordCase& c : kWordCases) {
    SCOPED_TRACE(c.text);
    CRP188 rp188(c.count, c.format);
    QVB7RP188 words = {1, 1, 1};
    EXPECT_TRUE(rp188.GetRP188Words(&words));
    EXPECT_EQ(rp188.GetTimecodeString(), c.text);
    EXPECT_EQ(words.DBB, 0u);
    EXPECT_EQ(words.Low, c.low);
    EXPECT_EQ(words.High, c.high);
  }
}

TEST(RP188Words, TimecodeCarriesAndDropFrameFix) {
  CRP188 rp188(0, 3);
  EXPECT_FALSE(rp188.SetTimecode(30, 59, 59, 23, 3));  // not of the 25 family
  EXPECT_EQ(rp188.GetTimecodeString(), "00:00:00:00");
  QVB7RP188 words{};
  ASSERT_TRUE(rp188.GetRP188Words(&words));
  EXPECT_EQ(words.Low, 0x30000000u);
  EXPECT_EQ(words.High, 0u);

  // A frame number that drop frame skips becomes the first one that exists.
  rp188.SetTimecode(0, 0, 1, 0, 4);
  EXPECT_EQ(rp188.GetTimecodeString(), "00:01:00;02");
  rp188.SetTimecode(1, 0, 3, 0, 7);
  EXPECT_EQ(rp188.GetTimecodeString(), "00:03:00;04");
  rp188.SetTimecode(0, 0, 20, 0, 7);
  EXPECT_EQ(rp188.GetTimecodeString(), "00:20:00;00");
  EXPECT_TRUE(rp188.SetTimecode(0, 0, 0, 0, 2)) << "25 family";
}

TEST(RP188Words, FormatsOutsideOneToSevenBuildNoWords) {
  for (std::uint32_t format : {0u, 8u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(format);
    CRP188 rp188(1234, format);
    QVB7RP188 words = {7, 7, 7};
    EXPECT_FALSE(rp188.GetRP188Words(&words));
    EXPECT_EQ(words.DBB, 0u);
    EXPECT_EQ(words.Low, 0u);
    EXPECT_EQ(words.High, 0u);
  }
  // A valid object that is given a bad format loses its words.
  CRP188 rp188(1234, 3);
  QVB7RP188 words{};
  EXPECT_TRUE(rp188.GetRP188Words(&words));
  EXPECT_FALSE(rp188.SetTimecode(1, 2, 3, 4, 9));
  EXPECT_FALSE(rp188.GetRP188Words(&words));
  EXPECT_EQ(words.Low, 0u);
}

TEST(RP188Words, FlagsAndFamilies) {
  CRP188 ntsc(0, 3);
  ntsc.SetLowWordFlag(true, 0);
  ntsc.SetLowWordFlag(true, 1);
  ntsc.SetColorFrameFlag(true);
  EXPECT_FALSE(ntsc.SetFieldIDFlag(true));
  EXPECT_FALSE(ntsc.SetBinaryGroupFlags(true, true, true));
  QVB7RP188 words{};
  ntsc.GetRP188Words(&words);
  EXPECT_EQ(words.Low, 0x30000000u | 0x20u | 0x10u | 0x800u | 0x08000000u);
  EXPECT_EQ(words.High, 0x800u | 0x04000000u | 0x08000000u);

  CRP188 pal(0, 2);
  EXPECT_TRUE(pal.SetFieldIDFlag(true));
  EXPECT_TRUE(pal.SetBinaryGroupFlags(true, false, true));
  pal.GetRP188Words(&words);
  EXPECT_EQ(words.Low, 0x20500000u | 0x08000000u);  // BGF0
  EXPECT_EQ(words.High, 0x08000000u | 0x800u);      // field ID, BGF2

  struct RateBits {
    QVB7FrameRate rate;
    std::uint32_t bits;
  };
  constexpr RateBits kRates[] = {{kQVB7FrameRate6000, 0x60000000u}, {kQVB7FrameRate5994, 0x60000000u},
                                 {kQVB7FrameRate2997, 0x30000000u}, {kQVB7FrameRate2500, 0x20500000u},
                                 {kQVB7FrameRate2398, 0x20400000u}, {kQVB7FrameRate5000, 0x50000000u},
                                 {static_cast<QVB7FrameRate>(13), 0x10500000u},
                                 {kQVB7FrameRateUnknown, 0u}};
  for (const RateBits& r : kRates) EXPECT_EQ(ntsc.SetRateUserBits(r.rate), r.bits) << r.rate;

  EXPECT_EQ(ntsc.FramesPerSecond(0), 30u);
  EXPECT_EQ(ntsc.FramesPerSecond(8), 30u);
  EXPECT_EQ(ntsc.FramesPerSecond(5), 50u);
  EXPECT_EQ(ntsc.FrameRateCode(7), kQVB7FrameRate6000);
  EXPECT_EQ(ntsc.FrameRateCode(9), kQVB7FrameRateUnknown);
  EXPECT_TRUE(ntsc.IsHighFrameRate(7));
  EXPECT_FALSE(ntsc.IsHighFrameRate());
}

// The words a count builds decode to the same count through the base library's reader.
TEST(RP188Words, RoundTripThroughTheTimecodeReader) {
  struct Rate {
    std::uint32_t format;
    VYXTimeBase base;
  };
  const Rate kRates[] = {{1, VYXTimeBase(24000, 1000)}, {2, VYXTimeBase(25000, 1000)},
                         {3, VYXTimeBase(30000, 1000)}, {4, VYXTimeBase(30000, 1001)},
                         {5, VYXTimeBase(50000, 1000)}, {6, VYXTimeBase(60000, 1000)},
                         {7, VYXTimeBase(60000, 1001)}};
  constexpr std::uint32_t kCounts[] = {0, 1, 2, 3, 4, 59, 1799, 1800, 1801, 3599, 3600, 3601, 17982, 35964,
                                       107891, 107892, 215784, 1999999};
  for (const Rate& rate : kRates) {
    for (std::uint32_t count : kCounts) {
      SCOPED_TRACE(testing::Message() << "format " << rate.format << " count " << count);
      CRP188 rp188(count, rate.format);
      QVB7RP188 words{};
      ASSERT_TRUE(rp188.GetRP188Words(&words));
      VYXTimeCode timecode;
      timecode.SetRP188(words.DBB, words.Low, words.High, rate.base);
      EXPECT_EQ(timecode.GetFrame(), count);
    }
  }
}

}  // namespace
