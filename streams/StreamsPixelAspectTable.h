// Picture sizes with their display size and pixel aspect, as the device nodes describe their
// images: the last row of a picture size gives the display size; among the rows of that
// display size that are not widescreen, the last one gives the aspect.
#pragma once

#include <array>
#include <cstdint>

struct StreamsPixelAspectRow {
  std::int32_t width;
  std::int32_t height;
  std::int32_t display_width;
  std::int32_t display_height;
  std::int32_t numerator;
  std::int32_t denominator;
  std::uint8_t widescreen;
};

inline constexpr std::array<StreamsPixelAspectRow, 14> StreamsPixelAspectTable = {{
    // width height display       aspect     widescreen
    {720, 486, 720, 486, 10, 11, 0},
    {720, 480, 720, 486, 10, 11, 0},
    {720, 576, 720, 576, 16, 15, 0},
    {1920, 1080, 1920, 1080, 1, 1, 0},
    {2048, 1080, 2048, 1080, 1, 1, 0},
    {1440, 1080, 1920, 1080, 4, 3, 0},
    {1280, 1080, 1920, 1080, 3, 2, 0},
    {1280, 720, 1280, 720, 1, 1, 0},
    {960, 720, 1280, 720, 4, 3, 0},
    {720, 486, 720, 486, 40, 33, 1},
    {720, 480, 720, 486, 40, 33, 1},
    {720, 576, 720, 576, 1024, 702, 1},
    {3840, 2160, 3840, 2160, 1, 1, 0},
    {4096, 2160, 4096, 2160, 1, 1, 0},
}};

// The pixel aspect (x, y) of a picture size by the rule above; 1:1 for a size the table
// does not hold.
inline void StreamsPixelAspect(std::int32_t width, std::int32_t height, std::int32_t* x, std::int32_t* y) {
  std::int32_t display_width = width;
  std::int32_t display_height = height;
  bool found = false;
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    if (row.width == width && row.height == height) {
      found = true;
      display_width = row.display_width;
      display_height = row.display_height;
    }
  }
  *x = 1;
  *y = 1;
  if (!found) return;
  for (const StreamsPixelAspectRow& row : StreamsPixelAspectTable) {
    if (row.width == display_width && row.height == display_height && row.widescreen == 0) {
      *x = row.numerator;
      *y = row.denominator;
    }
  }
}
