// Clamping of single-precision values, where NaN goes to the lower bound, and truncation
// to an integer that is defined for every input.
#pragma once

#include <cstdint>

// lo when v is below lo or NaN, hi when v is above hi, else v.
constexpr float ClampFloat(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return v;
}

// v clamped to lo to hi (both within the int32 range), then truncated toward zero.
constexpr std::int32_t ClampTruncate(float v, float lo, float hi) {
  return static_cast<std::int32_t>(ClampFloat(v, lo, hi));
}
