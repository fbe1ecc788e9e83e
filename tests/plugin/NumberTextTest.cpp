/*
 * Checks number and text conversions on length-prefixed strings, the fixed-point, byte-swap and
 * power helpers, and the lookups from image mode to channel count and colour space. The parsers
 * get an output preset to 99, which shows that text that is no number leaves it alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plugin/ImageModes.h"
#include "plugin/NumberText.h"
#include "plugin/Numbers.h"
#include "plugin/PString.h"

namespace {

// s[0] is the length and the text starts at s + 1.
std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Trailing zeros are dropped down to one decimal: 2.5 with 3 decimals gives 2.5, but 3 gives 3.0.
// Halves round away from zero, as 0.125 to 0.13, and 1.005 becomes 1.01 although its double lies
// just below 1.005.
TEST(NumberText, RealToPString) {
  struct Case {
    double value;
    std::int16_t decimals;
    const char* expected;
  } cases[] = {
      {2.5, 1, "2.5"},   {3, 1, "3.0"},       {2.502, 3, "2.502"}, {0.125, 2, "0.13"},  {-0.5, 1, "-0.5"},
      {4.0, 1, "4.0"},   {2.5, 3, "2.5"},     {9.96, 1, "10.0"},   {0.1, 1, "0.1"},     {1.005, 2, "1.01"},
      {2.05, 3, "2.05"}, {-12.345, 2, "-12.35"}, {5e9, 1, "5000000000.0"},
  };
  for (const Case& c : cases) {
    PString s;
    RealToPString(s, c.value, c.decimals);
    EXPECT_EQ(Text(s), c.expected) << c.value << " with " << c.decimals;
    EXPECT_EQ(s[s[0] + 1], 0);
  }
}

TEST(NumberText, IntToPString) {
  struct Case {
    std::int32_t value;
    const char* expected;
  } cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
  for (const Case& c : cases) {
    PString s;
    IntToPString(c.value, s);
    EXPECT_EQ(Text(s), c.expected);
  }
}

// The answer is 0 for no number, 1 without a minus sign and 2 with one. Outer spaces are skipped,
// inner ones refused. Ten digits give the limit 2147483647, even for 1234567890, which would fit.
TEST(NumberText, PStringToInt) {
  struct Case {
    const char* text;
    int answer;
    std::int32_t value;  // left at 99 when the text is no number
  } cases[] = {
      {" -42 ", 2, -42}, {"4 2", 0, 99}, {"1234567890", 1, 2147483647}, {"123456789", 1, 123456789},
      {"-", 2, 0},       {"", 0, 99},    {"  7", 1, 7},                  {"--1", 0, 99},
      {"1-", 0, 99},     {"x", 0, 99},   {"-1234567890", 2, -2147483647},
  };
  for (const Case& c : cases) {
    PString s;
    CStringToPString(c.text, s);
    std::int32_t value = 99;
    EXPECT_EQ(PStringToInt(s, &value), c.answer) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// Parsing rewrites the string in place to its bare digits: spaces and minus go, leading zeros
// stay, and a NUL stands at s[5] behind the four digits. The sign is left only in the answer 2.
TEST(NumberText, PStringToIntCompactsTheDigits) {
  PString s;
  CStringToPString("  -0042  ", s);
  std::int32_t value = 0;
  EXPECT_EQ(PStringToInt(s, &value), 2);
  EXPECT_EQ(Text(s), "0042");
  EXPECT_EQ(s[5], 0);
}

// Comma and point both separate decimals, and either side of them may be empty. The expected
// values are exact in binary, so EXPECT_EQ can compare the doubles.
TEST(NumberText, PStringToReal) {
  struct Case {
    const char* text;
    int answer;
    double value;  // left at 99 when the text is no number
  } cases[] = {
      {"-0,5", 2, -0.5}, {"3.", 1, 3.0}, {"2.25", 1, 2.25}, {"-3.5", 2, -3.5}, {".5", 1, 0.5},
      {"abc", 0, 99},    {"", 0, 99},     {"1.2.5", 1, 0.5},
  };
  for (const Case& c : cases) {
    PString s;
    CStringToPString(c.text, s);
    double value = 99;
    EXPECT_EQ(PStringToReal(s, &value), c.answer) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberText, PStringToRealLeavesItsInputAlone) {
  PString s;
  CStringToPString(" 1,5", s);
  double value = 0;
  PStringToReal(s, &value);
  EXPECT_EQ(Text(s), " 1,5");
}

TEST(NumberText, SplitAtTheLastSeparator) {
  PString number, fraction;
  CStringToPString("1.234,5", number);
  CStringToPString("x", fraction);
  // The last separator is dropped and the digits behind it are appended to fraction, hence "x5"; a
  // caller who wants the digits alone must pass an empty fraction.
  SplitAtDecimalSeparator(number, fraction);
  EXPECT_EQ(Text(number), "1.234");
  EXPECT_EQ(Text(fraction), "x5");
}

// Results are 16.16 fixed point: 72 is 72 * 65536 = 0x00480000. A zero denominator gives the limit
// of the numerator's sign, with 0 counted as positive. -32768 / -1 is 32768, one above the largest
// whole part, so it is held at 0x7FFFFFFF.
TEST(Numbers, FixedRatio) {
  struct Case {
    std::int16_t numerator;
    std::int16_t denominator;
    std::uint32_t expected;
  } cases[] = {
      {72, 1, 0x00480000u},  {300, 1, 0x012C0000u}, {-1, 0, 0x80000001u},      {0, 0, 0x7FFFFFFFu},
      {1, 3, 0x00005555u},   {-1, 2, 0xFFFF8000u},  {-32768, -1, 0x7FFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(FixedRatio(c.numerator, c.denominator)), c.expected)
        << c.numerator << " / " << c.denominator;
  }
}

TEST(Numbers, ByteSwapAndPowers) {
  std::int32_t value = 0x12345678;
  ByteSwap32(&value);
  EXPECT_EQ(static_cast<std::uint32_t>(value), 0x78563412u);
  EXPECT_EQ(PowerOfTen(10, 0), 1.0);
  EXPECT_EQ(PowerOfTen(10, 3), 1000.0);
  EXPECT_EQ(PowerOfTen(2, -1), 0.5);
}

TEST(ImageModes, ChannelsAndSpaces) {
  // The second argument is the answer for modes without a fixed channel count.
  EXPECT_EQ(ChannelsForImageMode(3, 9), 3);
  EXPECT_EQ(ChannelsForImageMode(13, 9), 4);
  for (std::int16_t mode : {7, 14, -1, 18}) EXPECT_EQ(ChannelsForImageMode(mode, 9), 9) << mode;
  EXPECT_EQ(ColorSpaceForImageMode(1), 4);
  EXPECT_EQ(ColorSpaceForImageMode(6), 1);
  EXPECT_EQ(ColorSpaceForImageMode(9), 3);
  EXPECT_EQ(ColorSpaceForImageMode(18), -1);
  // Every mode with a colour space of its own has a fixed channel count.
  for (std::int16_t mode = 0; mode < 18; ++mode) {
    if (ColorSpaceForImageMode(mode) >= 0) {
      // -5 can be no real count, so getting it back would mean that the mode has none.
      EXPECT_NE(ChannelsForImageMode(mode, -5), -5) << mode;
    }
  }
}

}  // namespace
