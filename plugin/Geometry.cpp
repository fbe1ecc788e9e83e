/*
 * Sets, moves, shrinks and hit-tests rectangles with 16-bit edges. The routines that change a
 * rectangle do so in place, and all of them answer false for a null one.
 */
#include "plugin/Geometry.h"

namespace {

// The sum is made as int and cut to 16 bits. Taking b as int lets RectInset pass the negation of
// -32768, which has no 16-bit form.
std::int16_t Add(std::int16_t a, int b) { return static_cast<std::int16_t>(a + b); }

}  // namespace

bool RectSet(plat::host::Rect* rect, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  if (rect == nullptr) return false;
  *rect = plat::host::Rect{top, left, bottom, right};
  return true;
}

bool RectOffset(plat::host::Rect* rect, std::int16_t dh, std::int16_t dv) {
  if (rect == nullptr) return false;
  *rect = plat::host::Rect{Add(rect->top, dv), Add(rect->left, dh), Add(rect->bottom, dv), Add(rect->right, dh)};
  return true;
}

bool RectInset(plat::host::Rect* rect, std::int16_t dh, std::int16_t dv) {
  if (rect == nullptr) return false;
  *rect = plat::host::Rect{Add(rect->top, dv), Add(rect->left, dh), Add(rect->bottom, -dv), Add(rect->right, -dh)};
  return true;
}

bool RectContainsPoint(std::int32_t point, const plat::host::Rect* rect) {
  if (rect == nullptr) return false;
  const auto bits = static_cast<std::uint32_t>(point);
  // For 0x000A0014 v is 20 and h is 10.
  const auto v = static_cast<std::int16_t>(bits & 0xFFFF);
  const auto h = static_cast<std::int16_t>(bits >> 16);
  // The right and bottom edges lie outside, so an empty rectangle contains no point.
  return rect->left <= h && h < rect->right && rect->top <= v && v < rect->bottom;
}
