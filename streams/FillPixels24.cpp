/*
 * Writes a run of three-byte pixels byte by byte, so dst needs no alignment.
 */
#include "streams/FillPixels24.h"

void FillPixels24(std::uint8_t* dst, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t count) {
  if (dst == nullptr) {
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i, dst += 3) {
    dst[0] = b0;
    dst[1] = b1;
    dst[2] = b2;
  }
}
