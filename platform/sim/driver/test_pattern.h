// The picture on the simulated card's inputs: 100 % colour bars, eight equal vertical bars
// (white, yellow, cyan, green, magenta, red, blue, black) from left to right, generated
// for a captured frame when it is transferred rather than stored at every frame tick.
//
// The simulator's choices:
// - Bar b covers the columns x with x * 8 / width == b; a pair of pixels takes the chroma
//   of its left pixel's bar.
// - The first line carries the frame's sequence number (1 for the first frame a ring
//   captured) in its first four bytes, little-endian, in place of those pixel bytes.
// - Frame-buffer formats: 0 (10-bit 4:2:2 Y'CbCr packed as v210: six pixels in four
//   little-endian words, Cb Y Cr / Y Cb Y / Cr Y Cb / Y Cr Y from bit 0, rows padded to
//   a multiple of 128 bytes) and 1 (8-bit 4:2:2 as UYVY, two bytes per pixel). Other
//   formats have no pattern: their frames read as zeros.
// - Picture sizes by register 0's geometry: 0 1920 x 1080, 1 1280 x 720, 2 720 x 486,
//   3 720 x 576, 10 2048 x 1080, 11 2048 x 1556. Other geometries have no picture, and a
//   ring captures nothing while one is programmed.
#pragma once

#include <cstdint>
#include <span>

namespace plat::sim {

struct BarColour {
  std::uint16_t y;
  std::uint16_t cb;
  std::uint16_t cr;
};

// Studio-range Y'CbCr of the bars from the BT.601 matrix (Y' = 0.299 R + 0.587 G + 0.114 B,
// Cb = (B - Y') / 1.772, Cr = (R - Y') / 1.402 for R, G, B of 0 or 1), rounded to the
// nearest code: 10-bit Y' = 64 + 876 Y', C = 512 + 896 C; 8-bit Y' = 16 + 219 Y',
// C = 128 + 224 C.
inline constexpr BarColour kBars10[8] = {
    {940, 512, 512},  // white
    {840, 64, 585},   // yellow
    {678, 663, 64},   // cyan
    {578, 215, 137},  // green
    {426, 809, 887},  // magenta
    {326, 361, 960},  // red
    {164, 960, 439},  // blue
    {64, 512, 512},   // black
};
inline constexpr BarColour kBars8[8] = {
    {235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
    {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128},
};

inline constexpr std::uint32_t kPatternFormatV210 = 0;
inline constexpr std::uint32_t kPatternFormatUyvy = 1;

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool known() const { return width != 0; }
};

// The picture of a geometry code; not known for geometries without a picture.
PictureSize PictureOfGeometry(std::uint32_t geometry);

// One frame's layout: bytes per row and rows; 0 rows when the format has no pattern.
struct PatternLayout {
  std::uint32_t width = 0;
  std::uint32_t row_bytes = 0;
  std::uint32_t rows = 0;
  std::uint32_t format = 0;
  bool pattern = false;  // the format has a pattern (else the frame is zeros)
  std::uint64_t frame_bytes() const { return static_cast<std::uint64_t>(row_bytes) * rows; }
};
PatternLayout LayoutOf(PictureSize picture, std::uint32_t frame_buffer_format);

// Writes row `row` of the frame with `sequence` into `out` (row_bytes long).
void PatternRow(const PatternLayout& layout, std::uint32_t row, std::uint32_t sequence, std::span<std::uint8_t> out);

}  // namespace plat::sim
