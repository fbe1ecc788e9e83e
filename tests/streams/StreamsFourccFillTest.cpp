/*
 * Checks the solid-colour fill of StreamsFourcc byte by byte. A table of cases pairs a code, a
 * pixel count and a colour with the bytes expected, which small helpers assemble from patterns and
 * little-endian words. Each case runs on a buffer preset to 0xAB, so a byte the fill skips and a
 * byte it writes too far both show. Two further tests cover colours whose kind differs from the
 * format's, and null, unknown or NaN input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <cstdint>
#include <string>
#include <vector>

#include "streams/StreamsColor.h"
#include "streams/StreamsFourcc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(const Bytes& pattern, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) {
    for (std::uint8_t b : pattern) out.push_back(b);
  }
  return out;
}

// Low byte first whatever the host's order, so an expected word can be written with shifts: 1023u
// << 22 becomes 00 00 C0 FF.
Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) {
    for (std::uint8_t b : p) out.push_back(b);
  }
  return out;
}

const StreamsColor kRed8(255, 0, 0, 255, 0);        // 8-bit RGB
const StreamsColor kWhite10(1023, 1023, 1023, 1023, 1);  // 10-bit RGB
const StreamsColor kGrey10(940, 512, 512, 1023, 7);  // 10-bit YCbCr, neutral chroma

struct Case {
  std::uint32_t code;
  std::uint32_t count;
  StreamsColor color;
  Bytes expected;  // every byte the fill writes; the bytes after it stay untouched
};

// Counts are in pixels, and the expected bytes cover whole groups only. Components are scaled to
// the format's depth: the 8-bit 255 of kRed8 becomes 1023 in r10k, 0xFFFF in b48r and 1.0f in
// BGRF.
TEST(FourccFill, WritesWholeGroupsInEachFamilysLayout) {
  // The bits of 1.0f, 0x3F800000, let the float formats be compared as exact bytes instead of
  // within a tolerance.
  const std::uint32_t one_f = std::bit_cast<std::uint32_t>(1.0f);
  const std::vector<Case> cases = {
      {FourccCode("BGRA"), 2, kRed8, Repeat({0x00, 0x00, 0xFF, 0xFF}, 2)},
      {FourccCode("RGBA"), 1, kRed8, {0xFF, 0x00, 0x00, 0xFF}},
      {FourccCode("ARGB"), 1, kRed8, {0xFF, 0xFF, 0x00, 0x00}},
      {FourccCode("ABGR"), 1, kRed8, {0xFF, 0x00, 0x00, 0xFF}},
      {FourccCode("rgb "), 2, kRed8, Repeat({0xFF, 0x00, 0x00}, 2)},
      {FourccCode("24BG"), 2, kRed8, Repeat({0x00, 0x00, 0xFF}, 2)},
      {FourccCode("r10k"), 2, kWhite10, Repeat({0xFC, 0xFF, 0xFF, 0xFF}, 2)},
      {FourccCode("R10k"), 1, kWhite10, {0xFF, 0xFF, 0xFF, 0xFC}},
      {FourccCode("r10k"), 1, kRed8, Le32(1023u << 22)},
      {FourccCode("b48r"), 1, kRed8, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {FourccCode("B64A"), 1, kRed8, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {FourccCode("A64B"), 1, kRed8, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {FourccCode("BGRF"), 1, kRed8, Concat({Le32(0), Le32(0), Le32(one_f), Le32(one_f)})},
      {FourccCode("FRGB"), 1, kRed8, Concat({Le32(one_f), Le32(one_f), Le32(0), Le32(0)})},
      // 8-bit 4:2:2: an odd last pixel stays unwritten.
      {FourccCode("2vuy"), 7, StreamsColor(235, 128, 128, 255, 6), Repeat({128, 235, 128, 235}, 3)},
      {FourccCode("UYVY"), 2, StreamsColor(235, 100, 150, 255, 6), {100, 235, 150, 235}},
      {FourccCode("YUY2"), 2, StreamsColor(235, 100, 150, 255, 6), {235, 100, 235, 150}},
      {FourccCode("yuvs"), 2, StreamsColor(235, 100, 150, 255, 6), {235, 100, 235, 150}},
      // Full range, chroma top bit inverted: neutral chroma is 0.
      {FourccCode("yuv2"), 2, StreamsColor(255, 128, 128, 255, 6), {255, 0, 255, 0}},
      // v210: groups of six, 13 pixels write two groups.
      {FourccCode("v210"), 13, kGrey10,
       Repeat(Concat({Le32(512 | 940 << 10 | 512u << 20), Le32(940 | 512 << 10 | 940u << 20),
                      Le32(512 | 940 << 10 | 512u << 20), Le32(940 | 512 << 10 | 940u << 20)}),
              2)},
      {FourccCode("v210"), 5, kGrey10, {}},
      // Layouts without a fill.
      {FourccCode("YV12"), 4, kGrey10, {}},
      {FourccCode("TEXT"), 4, kRed8, {}},
      {FourccCode("sowt"), 4, kRed8, {}},
      {FourccCode("????"), 4, kRed8, {}},
      {FourccCode("BGRA"), 0, kRed8, {}},
  };
  for (const Case& c : cases) {
    // The longest case writes 32 bytes (two v210 groups of four words), so at least 48 of the 80
    // remain as guard bytes.
    Bytes buffer(80, 0xAB);
    // The buffer pointer comes back even from the cases that write nothing.
    EXPECT_EQ(StreamsFourcc(c.code).FillColor(buffer.data(), c.count, c.color), buffer.data());
    const Bytes written(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(c.expected.size()));
    EXPECT_EQ(written, c.expected) << std::hex << c.code << std::dec << " x" << c.count;
    for (std::size_t i = c.expected.size(); i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], 0xAB) << std::hex << c.code << std::dec << " wrote past its groups at byte " << i;
    }
  }
}

TEST(FourccFill, ConvertsBetweenColourKinds) {
  // RGB white into 8-bit YCbCr: Y 255, neutral chroma.
  Bytes pair(4);
  // A component of 1 is full scale in this colour kind. Two pixels make one whole 2vuy group, the
  // least that gets written.
  StreamsFourcc(FourccCode("2vuy")).FillColor(pair.data(), 2, StreamsColor(1, 1, 1, 1, 4));
  EXPECT_EQ(pair, (Bytes{128, 255, 128, 255}));
  // YCbCr white into 8-bit RGB.
  Bytes pixel(4);
  StreamsFourcc(FourccCode("BGRA")).FillColor(pixel.data(), 1, StreamsColor(255, 128, 128, 255, 6));
  EXPECT_EQ(pixel, (Bytes{255, 255, 255, 255}));
}

TEST(FourccFill, NullBufferOrUnusableColourWritesNothingUnsafe) {
  // The count of 10 makes sure that the null buffer, not an empty fill, is what stops the writing.
  EXPECT_EQ(StreamsFourcc(FourccCode("BGRA")).FillColor(nullptr, 10, kRed8), nullptr);
  // A colour in no known space converts to nothing: black, opaque.
  Bytes pixel(4, 0xAB);
  // The 0xAB preset tells a pixel filled with black from one left alone.
  StreamsFourcc(FourccCode("BGRA")).FillColor(pixel.data(), 1, StreamsColor(1, 2, 3, 4, 11));
  EXPECT_EQ(pixel, (Bytes{0, 0, 0, 0xFF}));
  // NaN components round to 0 instead of an undefined conversion.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The fourth component is 0 here, yet the alpha byte is expected to be 0xFF.
  StreamsFourcc(FourccCode("RGBA")).FillColor(pixel.data(), 1, StreamsColor(nan, 255, nan, 0, 0));
  EXPECT_EQ(pixel, (Bytes{0, 255, 0, 0xFF}));
}

}  // namespace
