// The BT.601 4:2:2-to-RGB conversion written out in single precision, apart from the
// kernels and their tables: the tests' reference.
#pragma once

#include <cstdint>

// Bytes B, G, R, 255 of one pixel.
inline void PixelBGRA(int y, int cb, int cr, std::uint8_t out[4]) {
  const float l = (static_cast<float>(y) - 16.0f) * 1.164f;
  const float r = l + static_cast<float>(cr - 128) * 1.596f;
  const float g = (l - static_cast<float>(cr - 128) * 0.813f) - static_cast<float>(cb - 128) * 0.39f;
  const float b = static_cast<float>(cb - 128) * 2.017f + l;
  auto to8 = [](float v) { return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)); };
  out[0] = to8(b);
  out[1] = to8(g);
  out[2] = to8(r);
  out[3] = 255;
}

