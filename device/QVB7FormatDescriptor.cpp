#include "device/QVB7FormatDescriptor.h"

#include "device/QVB7VideoFormatTable.h"

QVB7FormatDescriptor GetFormatDescriptor(QVB7Standard standard, QVB7FrameBufferFormat format, bool vanc, bool is_2k,
                                         bool tall_vanc) {
  using namespace qvb7_format_descriptor_detail;
  if (standard < 0 || standard >= kQVB7StandardCount || format < 0 || format >= kQVB7FrameBufferFormatEnd) {
    return {0, 0, 0, 0};
  }
  QVB7FormatDescriptor descriptor = FormatDescriptorTable[standard][format];
  if (vanc) {
    const StandardRaster& raster = kStandardRasters[standard];
    descriptor.lines = tall_vanc ? raster.tall_vanc_lines : raster.vanc_lines;
  }
  descriptor.first_active_line = descriptor.lines - FormatDescriptorTable[standard][format].lines;
  if (is_2k) {
    if (k2KPitch[format] == 0) return {0, 0, 0, 0};
    descriptor.pixels = k2KPixels;
    descriptor.pitch = k2KPitch[format];
  }
  return descriptor;
}

bool Is2KVideoFormat(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  return row != nullptr && (row->geometry == kQVB7Geometry2048x1080 || row->geometry == kQVB7GeometryQuad2048x1080);
}

bool IsQuadVideoFormat(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  return row != nullptr &&
         (row->geometry == kQVB7GeometryQuad1920x1080 || row->geometry == kQVB7GeometryQuad2048x1080);
}

std::uint32_t GetVideoFrameSize(QVB7VideoFormat format, QVB7FrameBufferFormat frame_buffer_format, bool vanc,
                                bool tall_vanc) {
  const QVB7Standard standard = VideoFormatToStandard(format);
  if (standard == kQVB7StandardUnknown) return 0;
  const QVB7FormatDescriptor descriptor =
      GetFormatDescriptor(standard, frame_buffer_format, vanc, Is2KVideoFormat(format), tall_vanc);
  // At most 1588 lines x 4096 words x 4 bytes x 4 frames: within 32 bits.
  const std::uint32_t size = descriptor.lines * descriptor.pitch * 4u;
  return IsQuadVideoFormat(format) ? size * 4u : size;
}

std::uint32_t GetVideoFrameSizeAligned(QVB7VideoFormat format, QVB7FrameBufferFormat frame_buffer_format, bool vanc,
                                       bool tall_vanc) {
  if (format == kQVB7FormatUnknown) return 0;
  const std::uint32_t size = GetVideoFrameSize(format, frame_buffer_format, vanc, tall_vanc);
  return (size + 4095u) & ~4095u;
}

QVB7Standard VideoFormatToStandard(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  return row != nullptr ? row->standard : kQVB7StandardUnknown;
}

QVB7Standard InputGeometryToStandard(std::uint32_t code, bool progressive) {
  switch (code & 0xFFu) {
    case 1: return kQVB7Standard525;
    case 2: return kQVB7Standard625;
    case 3: return kQVB7Standard720;
    case 4:
    case 8: return progressive ? kQVB7Standard1080p : kQVB7Standard1080i;
    case 9: return kQVB7Standard2K;
    default: return kQVB7StandardUnknown;
  }
}

std::uint32_t GeometryToRegisterValue(QVB7FrameGeometry geometry) {
  switch (geometry) {
    case kQVB7GeometryQuad1920x1080: return kQVB7Geometry1920x1080;
    case kQVB7GeometryQuad2048x1080: return kQVB7Geometry2048x1080;
    default: return static_cast<std::uint32_t>(geometry);
  }
}

QVB7FrameGeometry RegisterValueToGeometry(std::uint32_t value) {
  switch (value) {
    case kQVB7Geometry1920x1080: return kQVB7GeometryQuad1920x1080;
    case kQVB7Geometry2048x1080: return kQVB7GeometryQuad2048x1080;
    default: return static_cast<QVB7FrameGeometry>(value);
  }
}
