// How a frame lies in card memory: lines, pixels per line, line pitch in 32-bit words and
// the VANC lines above the picture, by video standard and frame-buffer format; the frame
// size in bytes that follows; and the small converters between input raster codes, frame
// geometries, video formats and standards. Plain functions of their arguments.
#pragma once

#include <array>
#include <cstdint>

#include "system/QVB7Types.h"

struct QVB7FormatDescriptor {
  std::uint32_t lines;              // VANC lines included when asked for
  std::uint32_t pixels;             // per line
  std::uint32_t pitch;              // 32-bit words per line
  std::uint32_t first_active_line;  // the VANC lines above the picture; 0 without VANC

  friend constexpr bool operator==(const QVB7FormatDescriptor&, const QVB7FormatDescriptor&) = default;
};

inline constexpr std::int32_t kQVB7StandardCount = 6;  // standards 0 to 5 have a raster

namespace qvb7_format_descriptor_detail {

// One cell of the pitch table: a pitch on the standard's raster, a pitch on a raster of its
// own, or no raster at all.
struct PitchCell {
  std::uint32_t pitch;
  std::uint32_t pixels;  // 0: the standard's
  std::uint32_t lines;   // 0: the standard's
  bool none;
};
constexpr PitchCell P(std::uint32_t pitch) { return {pitch, 0, 0, false}; }
constexpr PitchCell R(std::uint32_t pixels, std::uint32_t lines, std::uint32_t pitch) {
  return {pitch, pixels, lines, false};
}
inline constexpr PitchCell Z = {0, 0, 0, true};

// Pitch by frame-buffer format (rows) and raster (columns: 1080 for standards 0 and 4, 720,
// 525, 625, 2048 x 1556).
inline constexpr PitchCell kPitchTable[kQVB7FrameBufferFormatEnd][5] = {
    /*  0 */ {P(1280), P(864), P(480), P(480), P(1376)},
    /*  1 */ {P(960), P(640), P(360), P(360), P(1024)},
    /*  2 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /*  3 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /*  4 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /*  5 */ {P(960), P(640), P(360), P(360), P(1024)},
    /*  6 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /*  7 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /*  8 */ {P(1280), P(864), P(480), P(480), P(2048)},
    /*  9 */ {R(1280, 1080, 640), R(960, 720, 480), Z, Z, Z},
    /* 10 */ {R(960, 540, 480), R(640, 360, 320), Z, Z, Z},
    /* 11 */ {R(1440, 1080, 720), R(960, 720, 480), Z, Z, Z},
    /* 12 */ {P(1440), P(960), P(540), P(540), P(1536)},
    /* 13 */ {P(1440), P(960), P(540), P(540), P(1536)},
    /* 14 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /* 15 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /* 16 */ {P(2880), P(1920), P(1080), P(1080), P(3072)},
    /* 17 */ {Z, Z, Z, Z, Z},
    /* 18 */ {Z, Z, Z, Z, Z},
    /* 19 */ {Z, Z, Z, Z, Z},
    /* 20 */ {P(1920), P(1280), P(720), P(720), P(2048)},
    /* 21 */ {P(2560), P(1706), P(960), P(960), P(2730)},
    /* 22 */ {P(3840), P(2560), P(1440), P(1440), P(4096)},
};

// Lines and pixels of each standard's raster, and its total lines with VANC (plain, tall).
struct StandardRaster {
  std::uint32_t lines;
  std::uint32_t pixels;
  std::uint32_t vanc_lines;
  std::uint32_t tall_vanc_lines;
  int column;  // of kPitchTable
};
inline constexpr StandardRaster kStandardRasters[kQVB7StandardCount] = {
    {1080, 1920, 1112, 1114, 0},  // 0 1080i
    {720, 1280, 740, 740, 1},     // 1 720p
    {486, 720, 508, 514, 2},      // 2 525
    {576, 720, 598, 612, 3},      // 3 625
    {1080, 1920, 1112, 1114, 0},  // 4 1080p
    {1556, 2048, 1588, 1588, 4},  // 5 2K 1556
};

// Pitch of the 2048-wide 1080 raster by frame-buffer format; 0: the format has no such raster.
inline constexpr std::uint32_t k2KPitch[kQVB7FrameBufferFormatEnd] = {
    1376, 1024, 2048, 2048, 2048, 1024, 2048, 2048, 0, 0, 0, 0,
    1536, 1536, 2048, 2048, 3072, 0, 0, 0, 2048, 2730, 4096,
};
inline constexpr std::uint32_t k2KPixels = 2048;

}  // namespace qvb7_format_descriptor_detail

// (lines, pixels, pitch, 0) by standard (0 to 5) and frame-buffer format (0 to 22).
inline constexpr std::array<std::array<QVB7FormatDescriptor, kQVB7FrameBufferFormatEnd>, kQVB7StandardCount>
    FormatDescriptorTable = [] {
      using namespace qvb7_format_descriptor_detail;
      std::array<std::array<QVB7FormatDescriptor, kQVB7FrameBufferFormatEnd>, kQVB7StandardCount> table{};
      for (int s = 0; s < kQVB7StandardCount; ++s) {
        const StandardRaster& raster = kStandardRasters[s];
        for (int f = 0; f < kQVB7FrameBufferFormatEnd; ++f) {
          const PitchCell& cell = kPitchTable[f][raster.column];
          table[s][f] = cell.none ? QVB7FormatDescriptor{0, 0, 0, 0}
                                  : QVB7FormatDescriptor{cell.lines != 0 ? cell.lines : raster.lines,
                                                         cell.pixels != 0 ? cell.pixels : raster.pixels, cell.pitch, 0};
        }
      }
      return table;
    }();

// The descriptor of a frame; all zero for a standard outside 0 to 5, a frame-buffer format
// outside 0 to 22, or a 2K raster (2048-wide 1080) of a format that has none.
QVB7FormatDescriptor GetFormatDescriptor(QVB7Standard standard, QVB7FrameBufferFormat format, bool vanc, bool is_2k,
                                         bool tall_vanc);

// Bytes of a frame of the video format in the frame-buffer format: lines x pitch x 4, four
// times that for the four-frame formats; 0 for a video format without a raster.
std::uint32_t GetVideoFrameSize(QVB7VideoFormat format, QVB7FrameBufferFormat frame_buffer_format,
                                bool vanc = false, bool tall_vanc = false);
// The same rounded up to a multiple of 4096; 0 for video format 0.
std::uint32_t GetVideoFrameSizeAligned(QVB7VideoFormat format, QVB7FrameBufferFormat frame_buffer_format,
                                       bool vanc = false, bool tall_vanc = false);

// Video formats on a 2048-wide raster (frame geometries 10 and 17) and the four-frame ones
// (geometries 16 and 17).
bool Is2KVideoFormat(QVB7VideoFormat format);
bool IsQuadVideoFormat(QVB7VideoFormat format);

// The standard of a video format; 6 for a code that is no format.
QVB7Standard VideoFormatToStandard(QVB7VideoFormat format);
// The standard of an input's raster code (only its low 8 bits count): 1 525, 2 625, 3 720,
// 4 and 8 1080 (progressive or not), 9 2048 x 1556; 6 for any other code.
QVB7Standard InputGeometryToStandard(std::uint32_t code, bool progressive);

// Four-frame geometries in register 0: 16 is stored as 0 and 17 as 10 (with the four-frame
// enable set); every other geometry as itself. The inverse is used only when the enable is set.
std::uint32_t GeometryToRegisterValue(QVB7FrameGeometry geometry);
QVB7FrameGeometry RegisterValueToGeometry(std::uint32_t value);
