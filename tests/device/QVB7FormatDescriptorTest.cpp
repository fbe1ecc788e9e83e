// Frame rasters and sizes in card memory, and the converters between input raster codes,
// geometries, video formats and standards.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "device/QVB7FormatDescriptor.h"
#include "device/QVB7VideoFormatTable.h"

namespace {

// The cases keep plain ints and cast here, so that they can also pass codes with no enumerator,
// such as -3 or 115.
QVB7VideoFormat V(int code) { return static_cast<QVB7VideoFormat>(code); }
QVB7FrameBufferFormat F(int code) { return static_cast<QVB7FrameBufferFormat>(code); }
QVB7Standard S(int code) { return static_cast<QVB7Standard>(code); }

// A size of 0 means that the pair of formats has no raster, and it must stay 0 after alignment.
struct SizeCase {
  const char* what;
  int format;
  int frame_buffer_format;
  bool vanc;
  bool tall;
  std::uint32_t size;
  std::uint32_t aligned;
};

// Sizes from lines x pitch (32-bit words) x 4 bytes.
constexpr SizeCase kSizes[] = {
    {"1080p 30 v210: 1080 x 1280 x 4, already aligned", 9, 0, false, false, 5529600, 5529600},
    {"720p 59.94 v210: 720 x 864 x 4", 4, 0, false, false, 2488320, 2490368},
    {"1080i 50 v210 with tall VANC: 1114 x 1280 x 4", 1, 0, true, true, 5703680, 5705728},
    {"1080i 50 v210 with VANC: 1112 x 1280 x 4", 1, 0, true, false, 5693440, 5693440},
    {"four 1920 x 1080 frames: 4 x 1080 x 1280 x 4", 80, 0, false, false, 22118400, 22118400},
    {"1080p 2K 23.98 on the 2K raster: 1080 x 1376 x 4", 13, 0, false, false, 5944320, 5947392},
    {"four 2048 x 1080 psf 29.97 frames: 4 x 1080 x 1376 x 4", 98, 0, false, false, 23777280, 23777280},
    {"four 2048 x 1080 psf 30 frames", 99, 0, false, false, 23777280, 23777280},
    {"2K raster without a 2K pitch for format 8", 13, 8, false, false, 0, 0},
    {"1556 psf in 10-bit DPX YCbCr: 1556 x 2048 x 4", 64, 8, false, false, 12746752, 12746752},
    {"525 with VANC, 8-bit UYVY: 508 x 360 x 4", 32, 1, true, false, 731520, 733184},
    {"625 with tall VANC, 48-bit RGB: 612 x 1080 x 4", 33, 16, true, true, 2643840, 2646016},
    {"720p with VANC ignores tall: 740 x 864 x 4", 5, 0, true, true, 2557440, 2560000},
    {"DVCPro raster of its own: 1080 x 640 x 4", 2, 9, false, false, 2764800, 2764800},
    {"half-height 8-bit Tlox: 540 x 480 x 4", 2, 10, false, false, 1036800, 1040384},
    {"compressed formats have no raster", 2, 17, false, false, 0, 0},
    {"no DVCPro raster on 525", 32, 9, false, false, 0, 0},
    {"frame-buffer format 23 is none", 2, 23, false, false, 0, 0},
    {"negative frame-buffer format", 2, -1, false, false, 0, 0},
    {"format 0", 0, 0, false, false, 0, 0},
    {"undefined format 31", 31, 0, false, false, 0, 0},
    {"undefined format 106", 106, 0, false, false, 0, 0},
    {"end of the table", 115, 0, false, false, 0, 0},
    {"negative format", -3, 0, false, false, 0, 0},
};

// The aligned size is the next multiple of 4096, or the size itself if it already is one. For
// 1080i 50 with tall VANC, 1114 x 1280 x 4 = 5703680 is 1392.5 blocks, so it becomes 1393 x 4096 =
// 5705728.
TEST(FrameSize, LinesTimesPitchTimesFourRoundedTo4096) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetVideoFrameSize(V(c.format), F(c.frame_buffer_format), c.vanc, c.tall), c.size);
    EXPECT_EQ(GetVideoFrameSizeAligned(V(c.format), F(c.frame_buffer_format), c.vanc, c.tall), c.aligned);
  }
}

struct DescriptorCase {
  const char* what;
  int standard;
  int frame_buffer_format;
  bool vanc;
  bool is_2k;
  bool tall;
  // In order: lines, pixels, pitch in 32-bit words, first active line. VANC lines lie above the
  // picture, so they raise the line count and push down the first active line by the same number:
  // 525 has 486 lines, 486 + 22 = 508 with VANC and 486 + 28 = 514 with tall VANC.
  QVB7FormatDescriptor expected;
};

constexpr DescriptorCase kDescriptors[] = {
    {"525 v210 with VANC", 2, 0, true, false, false, {508, 720, 480, 22}},
    {"525 v210 with tall VANC", 2, 0, true, false, true, {514, 720, 480, 28}},
    {"1080 v210 with tall VANC", 0, 0, true, false, true, {1114, 1920, 1280, 34}},
    {"1080p v210, no VANC", 4, 0, false, false, false, {1080, 1920, 1280, 0}},
    {"625 with VANC", 3, 3, true, false, false, {598, 720, 720, 22}},
    {"625 with tall VANC", 3, 3, true, false, true, {612, 720, 720, 36}},
    {"720 with VANC", 1, 12, true, false, false, {740, 1280, 960, 20}},
    {"2K 1556 with VANC", 5, 21, true, false, false, {1588, 2048, 2730, 32}},
    {"2K 1080 raster of 48-bit RGB", 0, 16, false, true, false, {1080, 2048, 3072, 0}},
    {"2K 1080 raster with VANC", 4, 22, true, true, false, {1112, 2048, 4096, 32}},
    {"2K 1080 raster of a format without one", 0, 11, false, true, false, {0, 0, 0, 0}},
    {"HDV's own raster on 720", 1, 11, false, false, false, {720, 960, 480, 0}},
    {"standard 6", 6, 0, false, false, false, {0, 0, 0, 0}},
    {"negative standard", -1, 0, false, false, false, {0, 0, 0, 0}},
    {"frame-buffer format 23", 0, 23, false, false, false, {0, 0, 0, 0}},
};

// Unsupported combinations must give an all-zero descriptor. The 2K flag changes the pitch as well
// as the width: 48-bit RGB takes 6 bytes a pixel, so 2048 pixels need 2048 x 6 / 4 = 3072 words.
TEST(FrameSize, DescriptorsOfTheTableWithVancAnd2K) {
  for (const DescriptorCase& c : kDescriptors) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetFormatDescriptor(S(c.standard), F(c.frame_buffer_format), c.vanc, c.is_2k, c.tall), c.expected);
  }
}

// Reads the table directly instead of through GetFormatDescriptor. Its cells describe the picture
// without VANC, so the first active line is 0 in every one; the lookup accounts for VANC
// afterwards.
TEST(FrameSize, TableRowsTakeTheirStandardsRasterUnlessTheyHaveTheirOwn) {
  // Lines x pixels per standard: 1080 x 1920 (0, 4), 720 x 1280, 486 x 720, 576 x 720, 1556 x 2048.
  constexpr std::uint32_t kLines[] = {1080, 720, 486, 576, 1080, 1556};
  constexpr std::uint32_t kPixels[] = {1920, 1280, 720, 720, 1920, 2048};
  // These formats set their own lines or pixels, such as 540 lines for format 10. They must be
  // empty for standards 2, 3 and 5; for the others this loop checks only the first active line,
  // and the cases above pin sample values.
  const std::set<int> own_raster = {9, 10, 11};
  const std::set<int> no_raster = {17, 18, 19};
  for (int s = 0; s < 6; ++s) {
    for (int f = 0; f < kQVB7FrameBufferFormatEnd; ++f) {
      SCOPED_TRACE(testing::Message() << "standard " << s << ", format " << f);
      const QVB7FormatDescriptor& d = FormatDescriptorTable[s][f];
      EXPECT_EQ(d.first_active_line, 0u);
      if (no_raster.count(f) || (own_raster.count(f) && (s == 2 || s == 3 || s == 5))) {
        EXPECT_EQ(d, (QVB7FormatDescriptor{0, 0, 0, 0}));
      } else if (!own_raster.count(f)) {
        EXPECT_EQ(d.lines, kLines[s]);
        EXPECT_EQ(d.pixels, kPixels[s]);
        // Pitch depends on the pixel packing, so only its presence is checked here.
        EXPECT_GT(d.pitch, 0u);
      }
    }
    // The two 1080 standards share every cell.
    EXPECT_EQ(FormatDescriptorTable[0], FormatDescriptorTable[4]);
  }
}

TEST(FrameSize, TwoKAndFourFrameFormatsFollowTheirGeometries) {
  // The 2048-wide formats: geometry 10 (2048 x 1080) and 17 (four of them), 98 and 99 among them.
  const std::set<int> two_k = {13, 14, 15, 16, 26, 27, 86, 87, 88, 89, 90, 91, 96, 97, 98, 99,
                               103, 104, 105, 110, 111, 112, 113, 114};
  // Starts below zero and runs past the last format code, 114, so that codes outside the table
  // must answer false too.
  for (int code = -2; code <= 120; ++code) {
    SCOPED_TRACE(code);
    // The two properties are independent: 13 is 2K only, 80 is four-frame only, and 86 is both.
    EXPECT_EQ(Is2KVideoFormat(V(code)), two_k.count(code) == 1);
    EXPECT_EQ(IsQuadVideoFormat(V(code)), code >= 80 && code <= 105);
  }
}

TEST(FrameSize, VideoFormatsBelongToTheirStandards) {
  // Both ends of each range are included.
  auto in = [](int code, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges) {
      if (code >= lo && code <= hi) return true;
    }
    return false;
  };
  for (int code = -2; code <= 120; ++code) {
    // 6 stands for no standard and is one past the last table row, so it must not be used as an
    // index. Gaps such as 0, 31 and 106 to 109 keep it.
    int expected = 6;
    // The 1080-line formats are split by scan: interlaced and psf codes, such as 1 and 16, belong
    // to standard 0, and progressive ones, such as 9 and 13, to standard 4.
    if (in(code, {{1, 3}, {6, 7}, {15, 16}, {18, 20}, {27, 30}, {80, 82}, {86, 88}, {94, 95}, {98, 99}})) {
      expected = 0;
    } else if (in(code, {{4, 5}, {17, 17}, {21, 22}})) {
      expected = 1;
    } else if (in(code, {{32, 32}, {34, 36}})) {
      expected = 2;
    } else if (in(code, {{33, 33}, {37, 37}})) {
      expected = 3;
    } else if (in(code, {{8, 14}, {23, 26}, {83, 85}, {89, 93}, {96, 97}, {100, 105}, {110, 114}})) {
      expected = 4;
    } else if (in(code, {{64, 68}})) {
      expected = 5;
    }
    EXPECT_EQ(VideoFormatToStandard(V(code)), expected) << code;
  }
}

TEST(FrameSize, InputRasterCodesGiveTheirStandards) {
  struct Case {
    std::uint32_t code;
    bool progressive;
    int standard;
  };
  // The progressive flag matters only for codes 4 and 8, where it selects standard 4 instead of 0.
  // Bits 8 to 15 of the code are ignored: 0x104 with the flag set counts as 4 and gives standard
  // 4, while 0x100 counts as 0 and gives 6.
  constexpr Case kCases[] = {
      {1, false, 2}, {1, true, 2},   {2, false, 3}, {3, false, 1},     {3, true, 1},     {4, false, 0},
      {4, true, 4},  {8, false, 0},  {8, true, 4},  {9, false, 5},     {9, true, 5},     {0, false, 6},
      {5, true, 6},  {7, false, 6},  {10, true, 6}, {0x104, true, 4},  {0xFF01, false, 2}, {0x100, false, 6},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(InputGeometryToStandard(c.code, c.progressive), c.standard) << c.code << " " << c.progressive;
  }
}

// The register value does not tell one frame from four. Reading back 0 or 10 gives the four-frame
// geometry, so a caller that needs the single-frame one must know that from elsewhere.
TEST(FrameSize, FourFrameGeometriesAreStoredAsTheirSingleFrameOnes) {
  EXPECT_EQ(GeometryToRegisterValue(kQVB7GeometryQuad1920x1080), 0u);
  EXPECT_EQ(GeometryToRegisterValue(kQVB7GeometryQuad2048x1080), 10u);
  EXPECT_EQ(RegisterValueToGeometry(0), kQVB7GeometryQuad1920x1080);
  EXPECT_EQ(RegisterValueToGeometry(10), kQVB7GeometryQuad2048x1080);
  for (int g = 1; g <= 15; ++g) {
    // Geometry 10 does not survive the round trip, since register value 10 reads back as 17; the
    // other values from 1 to 15 map to themselves both ways.
    if (g == 10) continue;
    EXPECT_EQ(GeometryToRegisterValue(static_cast<QVB7FrameGeometry>(g)), static_cast<std::uint32_t>(g));
    EXPECT_EQ(RegisterValueToGeometry(static_cast<std::uint32_t>(g)), g);
  }
}

}  // namespace
