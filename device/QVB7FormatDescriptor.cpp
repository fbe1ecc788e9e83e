/*
 * Derives frame layouts from constant tables of pitches and rasters, merged at compile time into
 * one descriptor per standard and frame-buffer format. A lookup copies that descriptor and then
 * adjusts it for VANC lines and for the 2048-wide raster. Frame sizes start from a video format,
 * whose table row gives the standard and the geometry; the geometry decides the 2K pitch and the
 * four-frame factor. A pitch of 0 marks a missing raster and carries through to a size of 0.
 */
#include "device/QVB7FormatDescriptor.h"

#include "device/QVB7VideoFormatTable.h"

namespace {

// One cell of the pitch table: a pitch on the standard's raster, a pitch on a raster of its
// own, or no raster at all.
struct PitchCell {
  std::uint32_t pitch;
  std::uint32_t pixels;  // 0: the standard's
  std::uint32_t lines;   // 0: the standard's
  bool none;
};
constexpr PitchCell P(std::uint32_t pitch) { return {pitch, 0, 0, false}; }
// For formats that store fewer pixels than the standard shows: format 9 at 1080 keeps 1280 pixels
// in 640 words, which is 2 bytes per pixel.
constexpr PitchCell R(std::uint32_t pixels, std::uint32_t lines, std::uint32_t pitch) {
  return {pitch, pixels, lines, false};
}
constexpr PitchCell Z = {0, 0, 0, true};

// Pitch by frame-buffer format (rows) and raster (columns: 1080 for standards 0 and 4, 720,
// 525, 625, 2048 x 1556).
constexpr PitchCell kPitchTable[kQVB7FrameBufferFormatEnd][5] = {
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
  // Picture lines only; the two VANC totals below include them.
  std::uint32_t lines;
  std::uint32_t pixels;
  std::uint32_t vanc_lines;
  std::uint32_t tall_vanc_lines;
  int column;  // of kPitchTable
};
// Indexed directly by standard, so the row order is fixed. Standard 2 gains 22 lines with plain
// VANC (508 - 486) and 28 with tall; for standards 1 and 5 both totals are equal, so the tall flag
// changes nothing.
constexpr StandardRaster kStandardRasters[kQVB7StandardCount] = {
    {1080, 1920, 1112, 1114, 0},  // 0 1080i
    {720, 1280, 740, 740, 1},     // 1 720p
    {486, 720, 508, 514, 2},      // 2 525
    {576, 720, 598, 612, 3},      // 3 625
    {1080, 1920, 1112, 1114, 0},  // 4 1080p
    {1556, 2048, 1588, 1588, 4},  // 5 2K 1556
};

// Pitch of the 2048-wide 1080 raster by frame-buffer format; 0: the format has no such raster.
constexpr std::uint32_t k2KPitch[kQVB7FrameBufferFormatEnd] = {
    1376, 1024, 2048, 2048, 2048, 1024, 2048, 2048, 0, 0, 0, 0,
    1536, 1536, 2048, 2048, 3072, 0, 0, 0, 2048, 2730, 4096,
};
constexpr std::uint32_t k2KPixels = 2048;

}  // namespace

// (lines, pixels, pitch, 0) by standard (0 to 5) and frame-buffer format (0 to 22).
constexpr std::array<std::array<QVB7FormatDescriptor, kQVB7FrameBufferFormatEnd>, kQVB7StandardCount>
    FormatDescriptorTable = [] {
      // Evaluated during compilation, so code running in other static initialisers already finds
      // the table filled.
      std::array<std::array<QVB7FormatDescriptor, kQVB7FrameBufferFormatEnd>, kQVB7StandardCount> table{};
      for (int s = 0; s < kQVB7StandardCount; ++s) {
        const StandardRaster& raster = kStandardRasters[s];
        for (int f = 0; f < kQVB7FrameBufferFormatEnd; ++f) {
          // The raster's column is the index, not the standard: six standards share five columns,
          // and a pitch changed in column 0 affects both 1080i and 1080p.
          const PitchCell& cell = kPitchTable[f][raster.column];
          // Lines and pixels fall back to the standard separately. Standard 1 with format 0 gives
          // 720 lines, 1280 pixels, pitch 864; with format 10 the cell's own raster gives 360,
          // 640, 320.
          table[s][f] = cell.none ? QVB7FormatDescriptor{0, 0, 0, 0}
                                  : QVB7FormatDescriptor{cell.lines != 0 ? cell.lines : raster.lines,
                                                         cell.pixels != 0 ? cell.pixels : raster.pixels, cell.pitch, 0};
        }
      }
      return table;
    }();

QVB7FormatDescriptor GetFormatDescriptor(QVB7Standard standard, QVB7FrameBufferFormat format, bool vanc, bool is_2k,
                                         bool tall_vanc) {
  // Guards every table index below, and also turns away the unknown standard, 6.
  if (standard < 0 || standard >= kQVB7StandardCount || format < 0 || format >= kQVB7FrameBufferFormatEnd) {
    return {0, 0, 0, 0};
  }
  QVB7FormatDescriptor descriptor = FormatDescriptorTable[standard][format];
  if (vanc) {
    const StandardRaster& raster = kStandardRasters[standard];
    descriptor.lines = tall_vanc ? raster.tall_vanc_lines : raster.vanc_lines;
  }
  // The picture's line count is read from the table again because `descriptor.lines` may now hold
  // the VANC total. Standard 0 with tall VANC gives 1114 - 1080 = 34; without VANC the difference
  // is 0.
  descriptor.first_active_line = descriptor.lines - FormatDescriptorTable[standard][format].lines;
  if (is_2k) {
    // Only the format is checked here, so the caller must pair `is_2k` with a 1080 standard. Lines
    // and the first active line stay as computed above; just the width and pitch are replaced.
    if (k2KPitch[format] == 0) return {0, 0, 0, 0};
    descriptor.pixels = k2KPixels;
    descriptor.pitch = k2KPitch[format];
  }
  return descriptor;
}

bool Is2KVideoFormat(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  // The quad 2048 geometry also satisfies IsQuadVideoFormat, so such a frame gets both the
  // 2048-wide pitch and the factor of four.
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
  // The descriptor covers one of the four frames. Standard 0 in format 1 takes 1080 x 960 x 4 =
  // 4,147,200 bytes, and a quad format 16,588,800.
  return IsQuadVideoFormat(format) ? size * 4u : size;
}

std::uint32_t GetVideoFrameSizeAligned(QVB7VideoFormat format, QVB7FrameBufferFormat frame_buffer_format, bool vanc,
                                       bool tall_vanc) {
  // Format 0 ends here whatever the format table holds for it, while GetVideoFrameSize looks it
  // up.
  if (format == kQVB7FormatUnknown) return 0;
  const std::uint32_t size = GetVideoFrameSize(format, frame_buffer_format, vanc, tall_vanc);
  // Adding 4095 and clearing the low 12 bits rounds up: 4,147,200 becomes 4,149,248, while
  // 16,588,800 is already a multiple and stays. A size of 0 stays 0.
  return (size + 4095u) & ~4095u;
}

QVB7Standard VideoFormatToStandard(QVB7VideoFormat format) {
  const QVB7VideoFormatRow* row = FindQVB7VideoFormatRow(format);
  return row != nullptr ? row->standard : kQVB7StandardUnknown;
}

QVB7Standard InputGeometryToStandard(std::uint32_t code, bool progressive) {
  // Higher bits are dropped, so 0x0103 reads as 3, the 720 raster. `progressive` matters for codes
  // 4 and 8 alone.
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
  // Two geometries share each of these register values, so the value alone cannot tell a
  // four-frame geometry from a plain one.
  switch (geometry) {
    case kQVB7GeometryQuad1920x1080: return kQVB7Geometry1920x1080;
    case kQVB7GeometryQuad2048x1080: return kQVB7Geometry2048x1080;
    default: return static_cast<std::uint32_t>(geometry);
  }
}

QVB7FrameGeometry RegisterValueToGeometry(std::uint32_t value) {
  // Reads 0 and 10 as four-frame geometries, so a plain geometry 0 sent through both converters
  // would come back as 16. Other values are cast without a range check.
  switch (value) {
    case kQVB7Geometry1920x1080: return kQVB7GeometryQuad1920x1080;
    case kQVB7Geometry2048x1080: return kQVB7GeometryQuad2048x1080;
    default: return static_cast<QVB7FrameGeometry>(value);
  }
}
