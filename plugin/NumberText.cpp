/*
 * Converts integers and reals to length-prefixed text and parses them back. PStringToReal builds
 * on the other two parsers: SplitAtDecimalSeparator cuts a copy in two, then PStringToInt reads
 * each half and leaves its digit count in the length byte, which gives the scale of the fraction.
 * Formatted text goes out through PStringAppend, which cuts what does not fit.
 */
#include "plugin/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "plugin/Numbers.h"
#include "plugin/PString.h"

namespace {

void AppendText(unsigned char* s, const std::string& text) {
  PStringAppend(s, text.data(), 0, static_cast<int>(text.size()));
}

}  // namespace

void IntToPString(std::int32_t value, unsigned char* s) {
  if (s == nullptr) return;
  PStringClear(s);
  AppendText(s, std::to_string(value));
}

void RealToPString(unsigned char* s, double value, std::int16_t decimals) {
  if (s == nullptr) return;
  PStringClear(s);
  const bool negative = value < 0;
  if (!std::isfinite(value)) {
    AppendText(s, std::isnan(value) ? "nan" : (negative ? "-inf" : "inf"));
    return;
  }
  int n = std::clamp<int>(decimals, 1, 40);

  // Work on the shortest decimal text that reads back as the value, so that a binary
  // value lying just below its decimal form never lowers a digit.
  char text[512];
  const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
  if (written.ec != std::errc()) return;
  const std::string all(text, written.ptr);
  const std::size_t point = all.find('.');
  std::string integer = all.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : all.substr(point + 1);
  // Padding guarantees a digit at index n, which the rounding test reads.
  if (fraction.size() < static_cast<std::size_t>(n) + 1) fraction.resize(static_cast<std::size_t>(n) + 1, '0');

  // Round half up at n decimals: add 5 at decimal n + 1 and carry.
  if (fraction[static_cast<std::size_t>(n)] >= '5') {
    fraction[static_cast<std::size_t>(n)] = static_cast<char>(fraction[static_cast<std::size_t>(n)] - 5);
    // For 0.995 at 2 decimals the carry runs through both nines into the integer, giving 1.00; one
    // zero is dropped afterwards, so "1.0" comes out.
    bool carry = true;
    for (int i = n - 1; carry && i >= 0; --i) {
      char& digit = fraction[static_cast<std::size_t>(i)];
      carry = digit == '9';
      digit = carry ? '0' : static_cast<char>(digit + 1);
    }
    for (int i = static_cast<int>(integer.size()) - 1; carry && i >= 0; --i) {
      char& digit = integer[static_cast<std::size_t>(i)];
      carry = digit == '9';
      digit = carry ? '0' : static_cast<char>(digit + 1);
    }
    // 9.99 at 1 decimal turns the 9 into 0 with a carry left over, so a 1 goes in front: "10.0".
    if (carry) integer.insert(integer.begin(), '1');
  }
  if (n > 1 && fraction[static_cast<std::size_t>(n) - 1] == '0') --n;

  std::string out = negative ? "-" : "";
  out += integer;
  out += '.';
  for (int k = 0; k < n; ++k) {
    out += fraction[static_cast<std::size_t>(k)];
    // The test also looks at digits beyond n: at 3 decimals 2.0 stops as "2.0", while 2.0004 gives
    // "2.00".
    if (fraction.find_first_not_of('0', static_cast<std::size_t>(k) + 1) == std::string::npos) break;
  }
  AppendText(s, out);
}

// A text that is not a number leaves s and *value untouched. Otherwise s keeps just the digits: "
// - 42 " becomes "42" with the value -42.
int PStringToInt(unsigned char* s, std::int32_t* value) {
  if (s == nullptr) return kNotANumber;
  enum class Part { Leading, Digits, Trailing };
  Part part = Part::Leading;
  bool negative = false;
  unsigned char digits[256];
  int count = 0;
  for (int i = 1; i <= s[0]; ++i) {
    const unsigned char c = s[i];
    if (c == ' ') {
      if (part == Part::Digits) part = Part::Trailing;
    } else if (c == '-' && part == Part::Leading && !negative) {
      negative = true;
    } else if (c >= '0' && c <= '9' && part != Part::Trailing) {
      part = Part::Digits;
      digits[count++] = c;
    } else {
      return kNotANumber;
    }
  }
  // A lone minus passes as a negative number of value 0, which lets PStringToReal read "-.5".
  if (count == 0 && !negative) return kNotANumber;

  std::memcpy(s + 1, digits, static_cast<std::size_t>(count));
  s[0] = static_cast<unsigned char>(count);
  if (count < 255) s[count + 1] = 0;

  std::int32_t v = 0;
  // Nine digits fit 32 bits; ten or more give the maximum, even when they begin with zeros.
  if (count > 9) {
    v = std::numeric_limits<std::int32_t>::max();
  } else {
    for (int i = 0; i < count; ++i) v = v * 10 + (digits[i] - '0');
  }
  if (negative) v = -v;
  if (value != nullptr) *value = v;
  return negative ? kNegativeNumber : kUnsignedNumber;
}

void SplitAtDecimalSeparator(unsigned char* number, unsigned char* fraction) {
  if (number == nullptr) return;
  // Searching from the end splits "1,234.5" into "1,234" and "5". The tail is appended before the
  // length is cut, and fraction must already hold a valid string.
  for (int i = number[0]; i >= 1; --i) {
    if (number[i] == '.' || number[i] == ',') {
      PStringAppend(fraction, number, i + 1, number[0] - i);
      number[0] = static_cast<unsigned char>(i - 1);
      number[i] = 0;
      return;
    }
  }
}

int PStringToReal(const unsigned char* s, double* value) {
  if (s == nullptr) return kNotANumber;
  PString integer_text;
  PString fraction_text;
  PStringClear(integer_text);
  PStringAppend(integer_text, s, 1, s[0]);
  PStringClear(fraction_text);
  SplitAtDecimalSeparator(integer_text, fraction_text);

  std::int32_t integer = 0;
  std::int32_t fraction = 0;
  const int integer_answer = PStringToInt(integer_text, &integer);
  const int fraction_answer = PStringToInt(fraction_text, &fraction);
  if (integer_answer == kNotANumber && fraction_answer == kNotANumber) return kNotANumber;

  // The length byte counts leading zeros too: "2.05" has fraction 5 in 2 digits, so 5 / 100 is
  // added.
  const int fraction_digits = fraction_answer == kNotANumber ? 0 : fraction_text[0];
  const double f = fraction / PowerOfTen(10.0, fraction_digits);
  // The integer value of "-0.5" is 0 and has lost its sign, so the answer codes are checked as
  // well.
  const bool negative =
      integer < 0 || integer_answer == kNegativeNumber || fraction_answer == kNegativeNumber;
  const double x = negative ? integer - f : integer + f;
  if (value != nullptr) *value = x;
  return negative ? kNegativeNumber : kUnsignedNumber;
}
