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

// (lines, pixels, pitch, 0) by standard (0 to 5) and frame-buffer format (0 to 22).
extern const std::array<std::array<QVB7FormatDescriptor, kQVB7FrameBufferFormatEnd>, kQVB7StandardCount>
    FormatDescriptorTable;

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
