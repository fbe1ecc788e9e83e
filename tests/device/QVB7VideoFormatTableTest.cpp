// The card's video-format table: which codes are formats, and its columns against the line
// counts and register values they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/QVB7VideoFormatTable.h"

namespace {

// States the valid codes separately from the table. The gaps are 31, 38 to 63, 69 to 79 and 106 to
// 109.
bool IsDefined(int code) {
  return (code >= 1 && code <= 30) || (code >= 32 && code <= 37) || (code >= 64 && code <= 68) ||
         (code >= 80 && code <= 105) || (code >= 110 && code <= 114);
}

TEST(VideoFormatTable, HoldsExactlyTheDefinedCodesInOrder) {
  int previous = 0;
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
    // Strictly rising from 0 rules out duplicates as well as codes below 1.
    EXPECT_GT(row.format, previous);
    EXPECT_TRUE(IsDefined(row.format)) << row.format;
    previous = row.format;
  }
  // Runs past both ends and through the gaps, so a defined code without a row and an undefined one
  // with a row both fail.
  for (int code = -1; code <= 116; ++code) {
    const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(code);
    EXPECT_EQ(row != nullptr, IsDefined(code)) << code;
    if (row != nullptr) {
      EXPECT_EQ(row->format, code);
    }
  }
}

TEST(VideoFormatTable, LineCountsOfTheBitFileChoice) {
  // Zero means the table gives no line count, as for codes 22, 80 to 105 and 114.
  auto lines = [](int c) -> std::uint32_t {
    if ((c >= 1 && c <= 3) || (c >= 6 && c <= 16) || (c >= 18 && c <= 20) || (c >= 23 && c <= 30) ||
        (c >= 110 && c <= 113)) {
      return 1080;
    }
    if (c == 4 || c == 5 || c == 17 || c == 21) return 720;
    if (c == 32 || (c >= 34 && c <= 36)) return 525;
    if (c == 33 || c == 37) return 625;
    if (c >= 64 && c <= 68) return 1556;
    return 0;
  };
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) EXPECT_EQ(row.lines, lines(row.format)) << row.format;
}

TEST(VideoFormatTable, RegisterValuesAgreeWithTheNames) {
  for (const QVB7VideoFormatRow& row : QVB7VideoFormatTable) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    const bool quad = name.rfind("4x", 0) == 0;
    const bool wide = name.find("2K") != std::string::npos || name.find("2048") != std::string::npos;
    // Geometry: four-frame ones, 2048 x 1556, 2048 x 1080, or the standard's own.
    if (quad) {
      EXPECT_EQ(row.geometry, wide ? kQVB7GeometryQuad2048x1080 : kQVB7GeometryQuad1920x1080);
    } else if (name.rfind("1556", 0) == 0) {
      EXPECT_EQ(row.geometry, kQVB7Geometry2048x1556);
      EXPECT_EQ(row.standard, kQVB7Standard2K);
    } else if (wide) {
      EXPECT_EQ(row.geometry, kQVB7Geometry2048x1080);
    } else {
      // Indexed by the standard: 0 gives 1920 x 1080 and 3 gives 720 x 576. The assertion before
      // the lookup keeps the index inside the five entries.
      constexpr QVB7FrameGeometry kPlain[] = {kQVB7Geometry1920x1080, kQVB7Geometry1280x720, kQVB7Geometry720x486,
                                              kQVB7Geometry720x576, kQVB7Geometry1920x1080};
      ASSERT_LT(row.standard, 5);
      EXPECT_EQ(row.geometry, kPlain[row.standard]);
    }
    // Only the interlaced formats have progressive 0; only the "b" formats are dual link.
    const bool interlaced = name.find("i ") != std::string::npos || name == "525 59.94" || name == "625 50.00";
    EXPECT_EQ(row.progressive, interlaced ? 0u : 1u);
    EXPECT_EQ(row.smpte372, name.back() == 'b' ? 1u : 0u);
  }
}

}  // namespace
