// Numbers as text and back, in length-prefixed strings.
#pragma once

#include <cstdint>

// Answers of PStringToInt and PStringToReal.
inline constexpr int kNotANumber = 0;
inline constexpr int kUnsignedNumber = 1;
inline constexpr int kNegativeNumber = 2;

void IntToPString(std::int32_t value, unsigned char* s);
// The value rounded half up at `decimals` places; one trailing zero decimal is dropped
// when more than one is asked for, and the decimals stop early once the rest is zero.
void RealToPString(unsigned char* s, double value, std::int16_t decimals);
// Parses an optionally signed decimal integer with blanks around it; the digits are
// compacted to the front of `s`.
int PStringToInt(unsigned char* s, std::int32_t* value);
// Parses a decimal number with '.' or ',' as separator.
int PStringToReal(const unsigned char* s, double* value);
// Moves the characters after the last '.' or ',' of `number` to the end of `fraction`.
void SplitAtDecimalSeparator(unsigned char* number, unsigned char* fraction);
