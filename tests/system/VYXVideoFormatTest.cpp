/*
 * Checks the video format table, the VYXVideoFormat lookups into it and the map between format
 * indices and card formats. The table tests tie each row to its position and to the frame-rate
 * table. The class tests cover lookups inside and outside the valid index range. The conversion
 * tests then pin down how the map is searched in both directions, including indices without a pair
 * and values that occur more than once.
 */
#include "system/VYXVideoFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Finds a rate by its exact scale and duration, whereas GetFrameRateCode accepts any pair of
// nearly the same ratio. 50/1 therefore yields no code here, which forces the format rows to spell
// their rates just as the frame-rate table does.
VYXFrameRate TableCodeOf(std::int64_t time_scale, std::int64_t duration) {
  for (const VYXFrameRateRow& row : FrameRateTable) {
    if (row.time_scale == time_scale && row.frame_duration == duration) return row.code;
  }
  return kVYXFrameRateNone;
}

TEST(VYXVideoFormatTable, RowsAreConsistent) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < VYXVideoFormatTable.size(); ++i) {
    const VYXVideoFormatRow& row = VYXVideoFormatTable[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.index, static_cast<std::int32_t>(i));
    EXPECT_FALSE(row.unused);
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate name";
    // Row 0 is the empty format. It has no rate code although its time base is 30000/1001, so the
    // rate checks below would fail for it.
    if (i == 0) continue;
    // The rate code is the frame-rate table's code for the row's rate.
    EXPECT_NE(row.rate_code, kVYXFrameRateNone);
    EXPECT_EQ(row.rate_code, TableCodeOf(row.rate_numerator, row.rate_denominator));
    // Reaches the same code by the other route, from the index through the class to a time base,
    // so the lookup and the stored code have to agree.
    VYXTimeBase base;
    VYXVideoFormat(row.index).GetTimeBase(&base);
    EXPECT_EQ(base.GetFrameRateCode(), row.rate_code);
    // Standard definition is the 525 and 625 rasters.
    EXPECT_EQ(row.sd, row.width == 720 && (row.height == 486 || row.height == 576));
    // Segmented frames are progressive; interlace comes in 525, 625 and 1080 rows only.
    if (row.psf) {
      EXPECT_EQ(row.scan, kVYXScanProgressive);
    }
    if (row.scan == kVYXScanInterlaced525) {
      EXPECT_EQ(row.height, 486);
    }
    if (row.scan == kVYXScanInterlaced625Or1080) {
      EXPECT_TRUE(row.height == 576 || row.height == 1080);
    }
  }
}

TEST(VYXVideoFormatTable, EmptyFormat) {
  const VYXVideoFormatRow& row = VYXVideoFormatTable[0];
  EXPECT_EQ(row.rate_code, kVYXFrameRateNone);
  EXPECT_EQ(std::strlen(row.name), 9u);
  EXPECT_STREQ(row.name, "????" "@" "????");
}

TEST(VYXVideoFormat, IndicesOutsideTheTableBecomeZero) {
  // 78 is the first index past the end; 77, checked after the loop, is the last one kept.
  for (std::int32_t index : {78, -1, INT32_MIN, INT32_MAX}) {
    const VYXVideoFormat format(index);
    EXPECT_EQ(format.GetIndex(), 0);
    EXPECT_EQ(format.GetWidth(), 1);
    EXPECT_EQ(format.GetHeight(), 1);
    // Begins at 1/1 to show that GetTimeBase overwrites the caller's object even for the empty
    // format.
    VYXTimeBase base(1, 1);
    format.GetTimeBase(&base);
    EXPECT_EQ(base.GetFrameTimeScale(), 30000);
    EXPECT_EQ(base.GetFrameDuration(), 1001);
  }
  EXPECT_EQ(VYXVideoFormat(77).GetIndex(), 77);
}

TEST(VYXVideoFormat, SizeAndTimeBase) {
  const VYXVideoFormat format(30);
  EXPECT_EQ(format.GetWidth(), 1920);
  EXPECT_EQ(format.GetHeight(), 1080);
  EXPECT_STREQ(format.GetName(), "1080p59.94");
  VYXTimeBase base(25000, 1000);
  format.GetTimeBase(&base);
  EXPECT_EQ(base.GetFrameTimeScale(), 60000);
  EXPECT_EQ(base.GetFrameDuration(), 1001);
  EXPECT_EQ(base.GetAudioRate(), 48000);
  // A null output pointer must be accepted.
  format.GetTimeBase(nullptr);
}

TEST(VYXVideoFormatQvb7Map, PairsStayInsideBothTables) {
  std::set<std::int32_t> indices;
  for (const VYXVideoFormatQvb7Pair& pair : VYXVideoFormatQvb7Map) {
    EXPECT_GE(pair.index, 0);
    EXPECT_LT(pair.index, kVYXVideoFormatCount);
    EXPECT_GE(pair.format, kQVB7FormatUnknown);
    EXPECT_LT(pair.format, kQVB7FormatEnd);
    indices.insert(pair.index);
  }
  // Every index has a pair but 68 and 69.
  EXPECT_EQ(indices.size(), 76u);
  // The set holds each index once, and the loop keeps them below the format count. With 78
  // formats, 76 distinct indices without 68 and 69 leave no other index unpaired.
  EXPECT_EQ(indices.count(68), 0u);
  EXPECT_EQ(indices.count(69), 0u);
}

TEST(VYXVideoFormatQvb7, Conversions) {
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(2), 32);
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(1), 34);
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(17), kQVB7Format1080i5994);
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(68), kQVB7FormatUnknown);
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(78), kQVB7FormatUnknown);  // counts as 0
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(-3), kQVB7FormatUnknown);
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(77), kQVB7Format4x2048x1080p6000);
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{34}), 1);
  // A card format without a pair gives index 0, the empty format.
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{115}), 0);
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{-1}), 0);
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(kQVB7FormatUnknown), 0);
}

// Where a card format appears more than once, the first pair decides.
TEST(VYXVideoFormatQvb7, FirstMatchWins) {
  // Card format 32 is paired with both 2 and 3, so index 3 converts to 32 but comes back as 2.
  // Reordering the pairs in the map would change such results.
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{32}), 2);  // also index 3
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{18}), 29);
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{19}), 30);
  EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(QVB7VideoFormat{20}), 31);
  // The two directions need not mirror each other: card format 18 leads to index 29, yet 29 leads
  // to 23 because that pair comes first.
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(29), 23);  // the first of 23, 18, 18
  EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(3), 32);
}

// A pair whose index and card format each appear only once converts both ways.
TEST(VYXVideoFormatQvb7, UniquePairsRoundTrip) {
  int round_trips = 0;
  for (const VYXVideoFormatQvb7Pair& pair : VYXVideoFormatQvb7Map) {
    // Both counts include the pair itself, so 1 means that the value occurs nowhere else in the
    // map.
    int same_index = 0;
    int same_format = 0;
    for (const VYXVideoFormatQvb7Pair& other : VYXVideoFormatQvb7Map) {
      same_index += other.index == pair.index;
      same_format += other.format == pair.format;
    }
    // Pairs with a repeated value are left out, since the first match may belong to another pair.
    if (same_index != 1 || same_format != 1) continue;
    EXPECT_EQ(VYXVideoFormatQvb7::ToQvb7(pair.index), pair.format);
    EXPECT_EQ(VYXVideoFormatQvb7::FromQvb7(pair.format), pair.index);
    ++round_trips;
  }
  // Guards against a hollow pass: if nearly every pair were skipped above, the loop would check
  // almost nothing and still succeed.
  EXPECT_GT(round_trips, 60);
}

}  // namespace
