/*
 * Builds a colour-bar frame one row at a time from its layout, row number and sequence number,
 * with no stored picture. PictureOfGeometry gives the size, LayoutOf turns that and a format into
 * row bytes, and PatternRow fills a row from the result. Rows of one layout are alike except row
 * 0, which carries the sequence number.
 */
#include "platform/sim/driver/test_pattern.h"

#include <algorithm>
#include <cstring>

namespace plat::sim {
namespace {

std::uint32_t BarOf(std::uint32_t x, std::uint32_t width) {
  // Needs x below a non-zero width, since x = width would give 8, one past the bar tables. At
  // width 1920, column 239 gives bar 0 and column 240 gives bar 1.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * 8 / width);
}

void PutLe32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One v210 row: groups of six pixels in four words.
void V210Row(std::uint32_t width, std::span<std::uint8_t> out) {
  // The groups may end before the padded row does: at width 1280, 214 groups take 3424 of 3456
  // bytes and the last 32 stay 0.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  const std::uint32_t groups = (width + 5) / 6;
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t y[6];
    std::uint32_t cb[3];
    std::uint32_t cr[3];
    for (std::uint32_t i = 0; i < 6; ++i) {
      // A last group that runs past the picture repeats the last column: at width 1280, group 213
      // starts at 1278, so its last four pixels all use column 1279.
      const std::uint32_t x = std::min(g * 6 + i, width - 1);
      y[i] = kBars10[BarOf(x, width)].y;
      if (i % 2 == 0) {
        cb[i / 2] = kBars10[BarOf(x, width)].cb;
        cr[i / 2] = kBars10[BarOf(x, width)].cr;
      }
    }
    std::uint8_t* w = out.data() + g * 16;
    PutLe32(w + 0, cb[0] | (y[0] << 10) | (cr[0] << 20));
    PutLe32(w + 4, y[1] | (cb[1] << 10) | (y[2] << 20));
    PutLe32(w + 8, cr[1] | (y[3] << 10) | (cb[2] << 20));
    PutLe32(w + 12, y[4] | (cr[2] << 10) | (y[5] << 20));
  }
}

void UyvyRow(std::uint32_t width, std::span<std::uint8_t> out) {
  for (std::uint32_t x = 0; x < width; x += 2) {
    const BarColour& c = kBars8[BarOf(x, width)];
    const BarColour& right = kBars8[BarOf(std::min(x + 1, width - 1), width)];
    std::uint8_t* p = out.data() + x * 2;
    p[0] = static_cast<std::uint8_t>(c.cb);
    p[1] = static_cast<std::uint8_t>(c.y);
    p[2] = static_cast<std::uint8_t>(c.cr);
    p[3] = static_cast<std::uint8_t>(right.y);
  }
}

}  // namespace

PictureSize PictureOfGeometry(std::uint32_t geometry) {
  switch (geometry) {
    case 0: return {1920, 1080};
    case 1: return {1280, 720};
    case 2: return {720, 486};
    case 3: return {720, 576};
    case 10: return {2048, 1080};
    case 11: return {2048, 1556};
    // The VANC rasters: the picture with the lines above it (tall: two more on 1080, six on
    // 525, fourteen on 625).
    case 4: return {1920, 1114};
    case 5: return {2048, 1114};
    case 6: return {720, 508};
    case 7: return {720, 598};
    case 8: return {1920, 1112};
    case 9: return {1280, 740};
    case 12: return {2048, 1588};
    case 13: return {2048, 1112};
    case 14: return {720, 514};
    case 15: return {720, 612};
    // The zero width makes known() false, and LayoutOf then gives zero row bytes.
    default: return {};
  }
}

PatternLayout LayoutOf(PictureSize picture, std::uint32_t frame_buffer_format) {
  PatternLayout layout;
  layout.width = picture.width;
  layout.rows = picture.height;
  layout.format = frame_buffer_format;
  if (frame_buffer_format == kPatternFormatV210) {
    // Eight groups of 16 bytes hold 48 pixels in 128 bytes, and a part block counts as whole: 1920
    // gives 40 blocks, 5120 bytes.
    layout.row_bytes = (picture.width + 47) / 48 * 128;
    layout.pattern = true;
  } else if (frame_buffer_format == kPatternFormatUyvy) {
    layout.row_bytes = picture.width * 2;
    layout.pattern = true;
  } else {
    // No pattern: a frame of the same size as v210 that reads as zeros.
    layout.row_bytes = (picture.width + 47) / 48 * 128;
  }
  return layout;
}

void PatternRow(const PatternLayout& layout, std::uint32_t row, std::uint32_t sequence,
                std::span<std::uint8_t> out) {
  if (!layout.pattern || layout.width == 0) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
  } else if (layout.format == kPatternFormatV210) {
    V210Row(layout.width, out);
  } else {
    UyvyRow(layout.width, out);
  }
  // Comes after the fill, which would otherwise overwrite the number.
  if (row == 0 && out.size() >= 4) PutLe32(out.data(), sequence);
}

}  // namespace plat::sim
