// A colour of four components in one of eleven colour spaces, with conversion between them.
// Components are R, G, B, A in the RGB spaces and Y, Cb, Cr, A in the YCbCr spaces.
#pragma once

#include <array>
#include <cstdint>

enum class StreamsColorKind : std::uint8_t { Rgb, YCbCr };

struct StreamsColorSpaceRow {
  std::int32_t space;
  StreamsColorKind kind;
  std::array<double, 4> low;
  std::array<double, 4> high;
};

// The colour spaces, by number. 4 and 9 are the unit spaces through which conversions
// between the two kinds pass.
inline constexpr std::array<StreamsColorSpaceRow, 11> StreamsColorSpaceTable = {{
    // space, kind, low (c0, c1, c2, c3), high (c0, c1, c2, c3)
    {0, StreamsColorKind::Rgb, {0, 0, 0, 0}, {255, 255, 255, 255}},
    {1, StreamsColorKind::Rgb, {0, 0, 0, 0}, {1023, 1023, 1023, 1023}},
    {2, StreamsColorKind::Rgb, {0, 0, 0, 0}, {65535, 65535, 65535, 65535}},
    {3, StreamsColorKind::Rgb, {64, 64, 64, 0}, {939, 939, 939, 1023}},
    {4, StreamsColorKind::Rgb, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {5, StreamsColorKind::Rgb, {16, 16, 16, 0}, {239, 239, 239, 255}},
    {6, StreamsColorKind::YCbCr, {0, 0, 0, 0}, {255, 255, 255, 255}},
    {7, StreamsColorKind::YCbCr, {0, 0, 0, 0}, {1023, 1023, 1023, 1023}},
    {8, StreamsColorKind::YCbCr, {64, 64, 64, 0}, {959, 939, 939, 1023}},
    {9, StreamsColorKind::YCbCr, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {10, StreamsColorKind::YCbCr, {16, 16, 16, 0}, {239, 234, 234, 255}},
}};

class StreamsColor {
 public:
  static constexpr std::int32_t kUnitRgb = 4;
  static constexpr std::int32_t kUnitYCbCr = 9;

  StreamsColor() = default;
  StreamsColor(double c0, double c1, double c2, double c3, std::int32_t s) : c{c0, c1, c2, c3}, space(s) {}
  StreamsColor(const StreamsColor&) = default;
  StreamsColor& operator=(const StreamsColor&) = default;
  virtual ~StreamsColor() = default;

  // Writes this colour's value in space `target` into out, clamped to that space's
  // bounds; writes nothing when either space is outside 0 to 10. Exact double arithmetic.
  void ConvertTo(double out[4], std::int32_t target) const;

  double c[4] = {0, 0, 0, 0};
  std::int32_t space = 0;
};
