// Output timing ranges by board and video format.
#include <gtest/gtest.h>

#include "device/OutputTimingRangeTable.h"
#include "device/QVB7VideoFormatTable.h"

namespace {

// One lookup with its expected return value and range. The six range numbers run default, minimum,
// maximum, first horizontal and then vertical: in the first case 1592 lies within 0 to 1727, and
// 313 within 1 to 625.
struct RangeCase {
  const char* what;
  QVB7BoardID id;
  std::uint32_t board_type;
  int format;
  bool found;
  QVB7TimingRange range;
};

// A value no found case expects, so a lookup that returns false must also have left the caller's
// range alone.
constexpr QVB7TimingRange kUntouched = {-7, -7, -7, -7, -7, -7};

// Cases that match two rules fix the order of the rules. Board 0x10184500 with board type 2 still
// gets table A's 1626, but recorder 0x10244100 with type 4 gets table B's 1904, although with type
// 8 it finds nothing.
const RangeCase kCases[] = {
    {"0x10183400 at 625", 0x10183400, 8, 33, true, {1592, 0, 1727, 313, 1, 625}},
    {"0x10183400 at any other format", 0x10183400, 8, 9, true, {1600, 0, 1715, 266, 1, 525}},
    {"0x10183400 before the board-type rule", 0x10183400, 4, 0, true, {1600, 0, 1715, 266, 1, 525}},
    {"table A, 1080i 50", 0x10184500, 8, 1, true, {2392, 0, 2960, 1, 0, 1124}},
    {"table A, 1080psf 2K 24", 0x10184500, 8, 16, true, {1975, 0, 2192, 1, 0, 1124}},
    {"table A, 720p 50", 0x10184500, 8, 17, true, {1393, 0, 1648, 6, 1, 746}},
    {"table A before the board-type rule", 0x10184500, 2, 32, true, {1626, 0, 1715, 266, 1, 525}},
    {"table A has no 720p 23.98 row", 0x10184500, 8, 21, false, kUntouched},
    {"table A has no 1556 row", 0x10184500, 8, 64, false, kUntouched},
    {"table B by board type 4, 1080p 30", 0x10294700, 4, 9, true, {1904, 0, 2192, 1123, 1, 1124}},
    {"table B by board type 2, 1556psf", 0x00000000, 2, 66, true, {2204, 0, 2304, 1978, 1, 2048}},
    {"table B by board ID 0x10182801, 720p 23.98", 0x10182801, 8, 21, true, {1263, 0, 1648, 745, 1, 746}},
    {"table B by board ID 0x10182800, 625", 0x10182800, 256, 33, true, {1440, 0, 1727, 623, 1, 625}},
    {"table B has no 720p 25 row", 0x10182800, 8, 22, false, kUntouched},
    {"table B has no four-frame row", 0x10182800, 8, 80, false, kUntouched},
    {"table B before the recorders", 0x10244100, 4, 9, true, {1904, 0, 2192, 1123, 1, 1124}},
    {"0x10207701", 0x10207701, 8, 9, true, {4096, 0, 12288, 2048, 0, 6144}},
    {"recorder 0x10244100", 0x10244100, 8, 9, false, kUntouched},
    {"recorder 0x10327200", 0x10327200, 256, 2, false, kUntouched},
    {"recorder 0x10355900", 0x10355900, 8, 33, false, kUntouched},
    {"a current board", 0x10294700, 8, 2, true, {4096, 2048, 6144, 2048, 1024, 3072}},
    {"an unknown board, any format", 0x12345678, 256, 0, true, {4096, 2048, 6144, 2048, 1024, 3072}},
    {"a format code outside the tables", 0x10184500, 8, 115, false, kUntouched},
    {"a negative format code", 0x10182800, 8, -1, false, kUntouched},
};

TEST(OutputTimingRange, ChosenByBoardThenByFormat) {
  for (const RangeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, or a range found by the previous one could hide a missing write.
    QVB7TimingRange range = kUntouched;
    EXPECT_EQ(FindOutputTimingRange(c.id, c.board_type, static_cast<QVB7VideoFormat>(c.format), &range), c.found);
    EXPECT_EQ(range, c.range);
  }
}

TEST(OutputTimingRange, EveryRowHoldsItsDefaultsAndBelongsToAFormat) {
  for (const QVB7TimingRangeTable* table : {&OutputTimingRangeTableA, &OutputTimingRangeTableB}) {
    for (int format = 0; format < kQVB7FormatEnd; ++format) {
      const QVB7TimingRange& r = (*table)[static_cast<std::size_t>(format)];
      // The tables are indexed by format code, so codes without a range hold this marker and are
      // skipped.
      if (r == kQVB7NoTimingRange) continue;
      SCOPED_TRACE(format);
      // Catches a range stored under a code that belongs to no video format, as a misplaced row
      // could be.
      EXPECT_NE(FindQVB7VideoFormatRow(format), nullptr);
      EXPECT_LE(r.horizontalMinimum, r.horizontalDefault);
      EXPECT_LE(r.horizontalDefault, r.horizontalMaximum);
      EXPECT_LE(r.verticalMinimum, r.verticalDefault);
      EXPECT_LE(r.verticalDefault, r.verticalMaximum);
    }
  }
}

}  // namespace
