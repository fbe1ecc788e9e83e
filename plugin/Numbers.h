// Small number routines: powers, byte order and 16.16 fixed-point ratios.
#pragma once

#include <cstdint>

double PowerOfTen(double base, std::int32_t count);
void ByteSwap32(std::int32_t* value);
// (numerator * 65536) / denominator, truncated and kept within 32 bits; a zero
// denominator gives 0x7FFFFFFF for a numerator >= 0 and 0x80000001 for a negative one.
std::int32_t FixedRatio(std::int16_t numerator, std::int16_t denominator);
