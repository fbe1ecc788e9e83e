/*
 * Translates pixel-format ids to and from card codes, and anamorphic widths to and from display
 * widths, by searching small constant tables in order. The scaled kinds have matching pixel
 * aspects: for kind 1, 1280 x 3/2 = 1920.
 */
#include "system/VYXPixelFormat.h"

namespace {

struct ScaledWidthPair {
  std::int32_t kind;
  std::int32_t coded;
  std::int32_t display;
};

// Anamorphic width of a scaled frame-buffer format and the display width it stands for.
constexpr std::array<ScaledWidthPair, 3> kScaledWidths = {{
    {1, 1280, 1920},
    {2, 1280, 960},
    {4, 1440, 1920},
}};

}  // namespace

bool VYXPixelFormat::QueryScaledWidth(std::int32_t kind, std::int32_t width, std::int32_t* out) {
  if (out == nullptr) return false;
  *out = width;
  for (const ScaledWidthPair& pair : kScaledWidths) {
    if (pair.kind != kind) continue;
    if (width == pair.coded) {
      *out = pair.display;
      return true;
    }
    // The reverse direction: kind 2 turns 1280 into 960 above, and 960 back into 1280 here.
    if (width == pair.display) {
      *out = pair.coded;
      return true;
    }
  }
  return false;
}

bool VYXPixelFormat::QueryPixelAspect(std::int32_t kind, std::int32_t a, std::int32_t b,
                                      std::int32_t* x, std::int32_t* y) {
  if (x == nullptr || y == nullptr) return false;
  *x = a;
  *y = b;
  // Kind 1 with 1:1 goes on to 3:2, while 10:11 is handed back unchanged with false.
  if (a != b) return false;
  if (kind == 1) {
    *x = 3;
    *y = 2;
    return true;
  }
  if (kind == 2 || kind == 4) {
    *x = 4;
    *y = 3;
    return true;
  }
  return false;
}

QVB7FrameBufferFormat VYXPixelFormatQvb7::ToQvb7(std::uint32_t id) {
  for (const VYXPixelFormatQvb7Pair& pair : VYXPixelFormatQvb7Map) {
    if (pair.id == id) return pair.format;
  }
  // 0 could not mean "none" here, because it is a real card format.
  return kQVB7FrameBufferFormatEnd;
}

std::uint32_t VYXPixelFormatQvb7::FromQvb7(QVB7FrameBufferFormat format) {
  for (const VYXPixelFormatQvb7Pair& pair : VYXPixelFormatQvb7Map) {
    if (pair.format == format) return pair.id;
  }
  return 0;
}
