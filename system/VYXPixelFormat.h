// Pixel formats independent of any card: a small id (ids 1 to 21 stand for the card's
// frame-buffer formats 0 to 20, 0 for none), the translation to and from the card's codes, and
// the anamorphic raster helpers.
#pragma once

#include <array>
#include <cstdint>

#include "system/QVB7Types.h"

class VYXPixelFormat {
 public:
  VYXPixelFormat() = default;
  explicit VYXPixelFormat(std::uint32_t id) : id_(id) {}
  virtual ~VYXPixelFormat() = default;

  void Set(std::uint32_t id) { id_ = id; }
  std::uint32_t Get() const { return id_; }

  // Pairs the anamorphic widths of the scaled frame-buffer formats with their display widths,
  // both ways: kind 1 1280 <-> 1920, kind 2 1280 <-> 960, kind 4 1440 <-> 1920. True when a
  // pair applied; otherwise false and *out = width. Does nothing when out is null.
  static bool QueryScaledWidth(std::int32_t kind, std::int32_t width, std::int32_t* out);
  // The pixel aspect of a square (a = b) raster: kind 1 3:2, kinds 2 and 4 4:3, true.
  // Otherwise false and the aspect a:b. Does nothing when an out pointer is null.
  static bool QueryPixelAspect(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t* x,
                               std::int32_t* y);

 private:
  std::uint32_t id_ = 0;
};

struct VYXPixelFormatQvb7Pair {
  std::uint32_t id;
  QVB7FrameBufferFormat format;
};

// Searched in this order, first match wins.
inline constexpr std::array<VYXPixelFormatQvb7Pair, 21> VYXPixelFormatQvb7Map = [] {
  constexpr auto Pair = [](std::uint32_t id, std::int32_t format) {
    return VYXPixelFormatQvb7Pair{id, static_cast<QVB7FrameBufferFormat>(format)};
  };
  return std::array<VYXPixelFormatQvb7Pair, 21>{{
      Pair(1, 0),   Pair(2, 1),   Pair(3, 2),   Pair(4, 3),   Pair(5, 4),   Pair(6, 5),
      Pair(7, 6),   Pair(8, 7),   Pair(9, 8),   Pair(10, 9),  Pair(11, 10), Pair(12, 11),
      Pair(13, 12), Pair(14, 13), Pair(15, 14), Pair(16, 15), Pair(17, 16), Pair(18, 17),
      Pair(19, 18), Pair(20, 19), Pair(21, 20),
  }};
}();

class VYXPixelFormatQvb7 : public VYXPixelFormat {
 public:
  using VYXPixelFormat::VYXPixelFormat;

  // The frame-buffer format of the first pair with the id; kQVB7FrameBufferFormatEnd if none.
  static QVB7FrameBufferFormat ToQvb7(std::uint32_t id);
  // The id of the first pair with the frame-buffer format; 0 if none.
  static std::uint32_t FromQvb7(QVB7FrameBufferFormat format);
};
