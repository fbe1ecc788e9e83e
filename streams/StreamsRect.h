// An integer rectangle: the image's picture and aspect rectangles.
#pragma once

#include <cstdint>

class StreamsRect {
 public:
  StreamsRect() = default;
  StreamsRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  StreamsRect(const StreamsRect&) = default;
  StreamsRect& operator=(const StreamsRect&) = default;
  virtual ~StreamsRect() = default;

  // Spans 0 to w (or w to 0 for a negative w), then puts both coordinate pairs in order.
  void SetWidth(std::int32_t w);
  void SetHeight(std::int32_t h);

  // abs(left - right) and abs(top - bottom), exact: a 32-bit difference could overflow.
  std::int64_t Width() const;
  std::int64_t Height() const;

  bool operator==(const StreamsRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }

  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

 private:
  void Order();
};
