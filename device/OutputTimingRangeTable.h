// The output timing ranges of the boards: for each board and video format the default
// horizontal and vertical position in register 14 and the range an offset from it may move
// within. Two boards families take their ranges from per-format tables; the others have one
// fixed range; three recorder boards have none.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "device/QVB7BoardID.h"
#include "system/QVB7Types.h"

struct QVB7TimingRange {
  std::int32_t horizontalDefault;
  std::int32_t horizontalMinimum;
  std::int32_t horizontalMaximum;
  std::int32_t verticalDefault;
  std::int32_t verticalMinimum;
  std::int32_t verticalMaximum;

  friend constexpr bool operator==(const QVB7TimingRange&, const QVB7TimingRange&) = default;
};

// An all-zero row: the format has no range.
inline constexpr QVB7TimingRange kQVB7NoTimingRange = {0, 0, 0, 0, 0, 0};

using QVB7TimingRangeTable = std::array<QVB7TimingRange, kQVB7FormatEnd>;

// The formats that share one range, for building a table.
struct QVB7TimingRangeGroup {
  std::initializer_list<std::int32_t> formats;
  QVB7TimingRange range;
};

constexpr QVB7TimingRangeTable MakeQVB7TimingRangeTable(std::initializer_list<QVB7TimingRangeGroup> groups) {
  QVB7TimingRangeTable table{};
  for (const QVB7TimingRangeGroup& group : groups) {
    for (std::int32_t format : group.formats) table[static_cast<std::size_t>(format)] = group.range;
  }
  return table;
}

// Board ID 0x10184500.
inline constexpr QVB7TimingRangeTable OutputTimingRangeTableA = MakeQVB7TimingRangeTable({
    //  formats                                                        h def  min   max  v def min   max
    {{1},                                                             {2392, 0, 2960, 1, 0, 1124}},
    {{2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20},      {1975, 0, 2192, 1, 0, 1124}},
    {{4, 5, 17},                                                      {1393, 0, 1648, 6, 1, 746}},
    {{32},                                                            {1626, 0, 1715, 266, 1, 525}},
    {{33},                                                            {1617, 0, 1727, 313, 1, 625}},
});

// Board types 2 and 4, board IDs 0x10182800 and 0x10182801.
inline constexpr QVB7TimingRangeTable OutputTimingRangeTableB = MakeQVB7TimingRangeTable({
    {{1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20},   {1904, 0, 2192, 1123, 1, 1124}},
    {{4, 5, 17, 21},                                                  {1263, 0, 1648, 745, 1, 746}},
    {{32},                                                            {1440, 0, 1715, 525, 1, 525}},
    {{33},                                                            {1440, 0, 1727, 623, 1, 625}},
    {{64, 65, 66, 67, 68},                                            {2204, 0, 2304, 1978, 1, 2048}},
});

// Fixed ranges.
inline constexpr QVB7TimingRange kQVB7TimingRange10183400Format33 = {1592, 0, 1727, 313, 1, 625};
inline constexpr QVB7TimingRange kQVB7TimingRange10183400 = {1600, 0, 1715, 266, 1, 525};
inline constexpr QVB7TimingRange kQVB7TimingRange10207701 = {4096, 0, 12288, 2048, 0, 6144};
inline constexpr QVB7TimingRange kQVB7TimingRangeCommon = {4096, 2048, 6144, 2048, 1024, 3072};

// The range of a board (ID and board type) running `format`. False for the boards without a
// range and for a format whose table row is all zero (or outside 0 to 114); `range` is then
// not written.
bool FindOutputTimingRange(QVB7BoardID id, std::uint32_t board_type, QVB7VideoFormat format, QVB7TimingRange* range);
