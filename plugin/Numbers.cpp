/*
 * Arithmetic helpers without shared state: powers by repeated multiplication or division, byte
 * reversal and fixed-point ratios.
 */
#include "plugin/Numbers.h"

#include <limits>

double PowerOfTen(double base, std::int32_t count) {
  double result = 1.0;
  if (count >= 0) {
    for (std::int32_t i = 0; i < count; ++i) result *= base;
  } else {
    for (std::int32_t i = 0; i > count; --i) result /= base;
  }
  return result;
}

void ByteSwap32(std::int32_t* value) {
  if (value == nullptr) return;
  // Unsigned, so that the right shifts bring in zeros rather than copies of the sign bit.
  const auto v = static_cast<std::uint32_t>(*value);
  *value = static_cast<std::int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

std::int32_t FixedRatio(std::int16_t numerator, std::int16_t denominator) {
  if (denominator == 0) return numerator >= 0 ? 0x7FFFFFFF : static_cast<std::int32_t>(0x80000001u);
  // 1 / 2 gives 32768, and -1 / 3 gives -21845, cut towards zero.
  const std::int64_t ratio = (static_cast<std::int64_t>(numerator) * 65536) / denominator;
  // -32768 / -1 is the one ratio beyond 32 bits.
  if (ratio > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(ratio);
}
