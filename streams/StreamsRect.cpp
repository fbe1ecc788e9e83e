/*
 * Sets and measures the rectangle's extents; each setter finishes by putting both coordinate pairs
 * in order.
 */
#include "streams/StreamsRect.h"

#include <utility>

void StreamsRect::SetWidth(std::int32_t w) {
  left = w < 0 ? w : 0;
  right = w < 0 ? 0 : w;
  // Also orders top and bottom, which the constructor or a direct write may have left reversed.
  Order();
}

void StreamsRect::SetHeight(std::int32_t h) {
  top = h < 0 ? h : 0;
  bottom = h < 0 ? 0 : h;
  Order();
}

std::int64_t StreamsRect::Width() const {
  // Widening left first makes the subtraction 64-bit.
  const std::int64_t d = static_cast<std::int64_t>(left) - right;
  return d < 0 ? -d : d;
}

std::int64_t StreamsRect::Height() const {
  const std::int64_t d = static_cast<std::int64_t>(top) - bottom;
  return d < 0 ? -d : d;
}

void StreamsRect::Order() {
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
}
