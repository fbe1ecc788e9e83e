#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "streams/ColourTables.h"
#include "streams/LineKernels.h"
#include "tests/streams/Bt601Model.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t V210Word(int a, int b, int c) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 10 | static_cast<std::uint32_t>(c) << 20;
}

// Keeps the words in the machine's byte order; on a little-endian machine that is the layout of
// v210 in memory.
Bytes Words(const std::vector<std::uint32_t>& words) {
  Bytes b(words.size() * 4);
  std::memcpy(b.data(), words.data(), b.size());
  return b;
}

// T must be trivially copyable. The tests pass Raw(...).data() straight to a kernel, which works
// because the temporary lives until the end of that call's full expression.
template <class T>
Bytes Raw(const std::vector<T>& v) {
  Bytes b(v.size() * sizeof(T));
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

}  // namespace

// Every (Cb, Y, Cr) through the pair kernel of every kernel set, against the model; the
// second pixel of each pair carries 255 - Y.
TEST(LineKernelsTest, PairKernelMatchesModelForAllInputs) {
  std::vector<const LineKernelSet*> sets = {&ScalarLineKernels(), Sse2LineKernels(), Avx2LineKernels(),
                                            Avx512LineKernels(), Avx512VbmiLineKernels()};
  Bytes src(65536 * 4), expect(65536 * 8), dst(65536 * 8);
  for (int cb = 0; cb < 256; ++cb) {
    for (int i = 0; i < 65536; ++i) {
      const int y = i & 0xFF, cr = i >> 8;
      src[4 * i + 0] = static_cast<std::uint8_t>(cb);
      src[4 * i + 1] = static_cast<std::uint8_t>(y);
      src[4 * i + 2] = static_cast<std::uint8_t>(cr);
      src[4 * i + 3] = static_cast<std::uint8_t>(255 - y);
      PixelBGRA(y, cb, cr, &expect[8 * i]);
      PixelBGRA(255 - y, cb, cr, &expect[8 * i + 4]);
    }
    for (const LineKernelSet* set : sets) {
      if (set == nullptr) continue;
      set->pair_2vuy_BGRA(dst.data(), src.data(), 2 * 65536);
      if (dst == expect) continue;
      for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(std::memcmp(&dst[8 * i], &expect[8 * i], 8), 0)
            << set->name << " Cb " << cb << " Y " << (i & 0xFF) << " Cr " << (i >> 8);
      }
    }
  }
}

TEST(LineKernelsTest, PairCheckPoints) {
  struct Case {
    std::uint8_t y, cb, cr;
    std::uint8_t bgra[4];
  };
  // Black, nominal white, the top of the luma range and pure red. Luma 235 gives 254, and full 255
  // is reached only above it.
  const Case cases[] = {
      {16, 128, 128, {0, 0, 0, 255}},
      {235, 128, 128, {254, 254, 254, 255}},
      {255, 128, 128, {255, 255, 255, 255}},
      {81, 90, 240, {0, 0, 254, 255}},
  };
  for (const Case& c : cases) {
    std::uint8_t out[8];
    ConvertYCbCrPairToBGRA(out, c.y, c.cb, c.y, c.cr);
    EXPECT_EQ(std::memcmp(out, c.bgra, 4), 0) << int{c.y};
    EXPECT_EQ(std::memcmp(out + 4, c.bgra, 4), 0) << int{c.y};
  }
}

// An odd width converts its lone last pixel (Cb and Y, neutral Cr) and writes nothing past it.
TEST(LineKernelsTest, OddWidthPairKernelsStayInTheirRow) {
  const Bytes uyvy = {128, 235, 128, 16, 128, 235};  // three pixels: white, black, white
  const Bytes yuyv = {235, 128, 16, 128, 235, 128};
  for (auto [kernel, src] : {std::pair{&ConvertLine_2vuy_BGRA, uyvy}, std::pair{&ConvertLine_YUY2_BGRA, yuyv}}) {
    // The four extra bytes hold a marker; a kernel that wrote the lone last pixel as a full pair
    // would overwrite them.
    Bytes dst(12 + 4, 0xCD);
    kernel(dst.data(), src.data(), 3);
    const Bytes expect = {254, 254, 254, 255, 0, 0, 0, 255, 254, 254, 254, 255, 0xCD, 0xCD, 0xCD, 0xCD};
    EXPECT_EQ(dst, expect);
  }
}

TEST(LineKernelsTest, V210To8BitKeepsTopBits) {
  // One group: (Y 940, Cb 512, Cr 512) for pixels 0 and 1, then ramps.
  const Bytes group = Words({V210Word(512, 940, 512), V210Word(940, 4, 67), V210Word(1023, 256, 259),
                             V210Word(3, 1020, 64)});
  Bytes uyvy(12), yuyv(12);
  ConvertLine_v210_2vuy(uyvy.data(), group.data(), 6);
  ConvertLine_v210_YUY2(yuyv.data(), group.data(), 6);
  // The low two bits are dropped without rounding: 67 becomes 16 where rounding would give 17, 3
  // becomes 0, and 1023 becomes 255.
  EXPECT_EQ(uyvy, (Bytes{128, 235, 128, 235, 1, 16, 255, 64, 64, 0, 255, 16}));
  EXPECT_EQ(yuyv, (Bytes{235, 128, 235, 128, 16, 1, 64, 255, 0, 64, 16, 255}));
}

// v210 straight to BGRA and RGBA, every kernel set, against the model of the row's values:
// value f sits in word f / 3 at bit 10 * (f % 3) and keeps its top 8 bits; pair k is values
// 4k to 4k + 3 (Cb, Y0, Cr, Y1) and a lone last pixel has Cb, Y and neutral Cr. Widths of
// every remainder of a group, of a pair and of the vector kernels' blocks; the exact-size
// source and the guarded destination catch a read or write past the row.
TEST(LineKernelsTest, V210ToPixelsMatchesModel) {
  std::uint32_t seed = 7;
  for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 31, 32, 33, 95, 96, 97, 101, 191, 192, 193, 289, 1919, 1920,
                    1921, 1926}) {
    const std::size_t words = static_cast<std::size_t>(V210LineBytes(width)) / 4;
    std::vector<std::uint32_t> row(words);
    for (auto& w : row) {
      seed = seed * 1103515245u + 12345u;
      w = seed;  // the two unused top bits are set in some words
    }
    auto value = [&](int f) { return static_cast<int>((row[f / 3] >> (10 * (f % 3) + 2)) & 0xFF); };
    Bytes expect(4 * static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      const int pair = x / 2;
      const int cr = 2 * pair + 1 < width ? value(4 * pair + 2) : 128;
      PixelBGRA(value(4 * pair + 1 + 2 * (x % 2)), value(4 * pair), cr, &expect[4 * x]);
    }
    Bytes expect_rgba = expect;
    for (std::size_t i = 0; i < expect_rgba.size(); i += 4) std::swap(expect_rgba[i], expect_rgba[i + 2]);
    const Bytes src = Words(row);
    for (const LineKernelSet* set : {&ScalarLineKernels(), Sse2LineKernels(), Avx2LineKernels(), Avx512LineKernels(),
                                     Avx512VbmiLineKernels()}) {
      if (set == nullptr) continue;
      for (auto [kernel, model] : {std::pair{set->v210_BGRA, &expect}, std::pair{set->v210_RGBA, &expect_rgba}}) {
        if (kernel == nullptr) continue;  // a set without the one-pass form
        Bytes dst(expect.size() + 8, 0xCD);
        kernel(dst.data(), src.data(), width);
        ASSERT_EQ(Bytes(dst.begin(), dst.end() - 8), *model) << set->name << " width " << width;
        EXPECT_EQ(Bytes(dst.end() - 8, dst.end()), Bytes(8, 0xCD)) << set->name << " width " << width;
      }
    }
  }
}

// v210 rows of every remainder: each pixel of the partial group is converted, the source is
// read only up to the row's words (ASan checks the exact-size source), and a round trip
// through v210 gives the 8-bit row back.
TEST(LineKernelsTest, V210PartialGroupsRoundTrip) {
  for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 11, 1279, 1280, 1281, 2048, 4096}) {
    Bytes uyvy(2 * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < uyvy.size(); ++i) uyvy[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::size_t v210_bytes = static_cast<std::size_t>(V210LineBytes(width));
    EXPECT_EQ(v210_bytes % 4, 0u);
    // Six pixels take 16 bytes, so a row needs at least width * 16 / 6 bytes; multiplying out
    // avoids the division.
    EXPECT_GE(v210_bytes * 6, static_cast<std::size_t>(width) * 16) << width;
    Bytes v210(v210_bytes);
    ConvertLine_2vuy_v210(v210.data(), uyvy.data(), width);
    Bytes back(uyvy.size()), swapped(uyvy.size());
    ConvertLine_v210_2vuy(back.data(), v210.data(), width);
    EXPECT_EQ(back, uyvy) << width;
    ConvertLine_v210_YUY2(swapped.data(), v210.data(), width);
    // The index i ^ 1 is the other byte of the same pair, as 2vuy and YUY2 differ only in which of
    // chroma and luma comes first.
    for (std::size_t i = 0; i < uyvy.size(); ++i) ASSERT_EQ(swapped[i], uyvy[i ^ 1]) << width << " " << i;
    Bytes from_yuyv(v210_bytes);
    ConvertLine_YUY2_v210(from_yuyv.data(), swapped.data(), width);
    EXPECT_EQ(from_yuyv, v210) << width;
  }
  // 1920 / 6 = 320 groups of 16 bytes. Rows are not padded further, as the 24 bytes for width 8 in
  // the next test show; zero and negative widths need no bytes.
  EXPECT_EQ(V210LineBytes(1920), 5120);
  EXPECT_EQ(V210LineBytes(0), 0);
  EXPECT_EQ(V210LineBytes(-3), 0);
}

TEST(LineKernelsTest, EightBitTo10BitPacksShiftedValues) {
  // Width 8: one group, then the partial group's two pixels (Cb, Y0, Cr in word 0, Y1 in word 1).
  Bytes uyvy(16);
  for (int i = 0; i < 16; ++i) uyvy[i] = static_cast<std::uint8_t>(i + 1);
  Bytes v210(static_cast<std::size_t>(V210LineBytes(8)));
  ASSERT_EQ(v210.size(), 24u);
  ConvertLine_2vuy_v210(v210.data(), uyvy.data(), 8);
  std::uint32_t w[6];
  std::memcpy(w, v210.data(), 24);
  // Each byte is shifted up by two and its low bits stay zero. Byte values run from 1 to 16, so
  // every sample shows its place in the source.
  EXPECT_EQ(w[0], V210Word(1 << 2, 2 << 2, 3 << 2));
  EXPECT_EQ(w[3], V210Word(10 << 2, 11 << 2, 12 << 2));
  EXPECT_EQ(w[4], V210Word(13 << 2, 14 << 2, 15 << 2));
  // The eighth pixel brings only its Y, 16 << 2; the unused fields of the last word must be zero.
  EXPECT_EQ(w[5], V210Word(16 << 2, 0, 0));
}

// RGB to 4:2:2 in studio levels under both standards.
TEST(LineKernelsTest, RgbTo422StudioLevels) {
  struct Case {
    std::uint8_t v;
    Bytes expect;
  };
  // Full-range grey 0 and 255 must land on luma 16 and 235 with neutral chroma 128. Grey has no
  // colour, so both matrices agree.
  const Case cases[] = {{0, {128, 16, 128, 16}}, {255, {128, 235, 128, 235}}};
  for (auto kernel : {ConvertLine_BGRA_2vuy601, ConvertLine_BGRA_2vuy709}) {
    for (const Case& c : cases) {
      const Bytes bgra(8, c.v);
      Bytes out(4);
      kernel(out.data(), bgra.data(), 2);
      EXPECT_EQ(out, c.expect) << int{c.v};
    }
  }
  // Pure red: chroma from the first pixel of the pair, luma of each pixel; odd last pixel on
  // its own; nothing past the row.
  const Bytes bgra = {0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255};
  Bytes out(6 + 2, 0xCD);
  ConvertLine_BGRA_2vuy601(out.data(), bgra.data(), 3);
  // The first pair is red then black: its chroma stays 90 and 240, where an average with black's
  // 128 would give 109 and 184. The third pixel has room for Cb and Y only.
  EXPECT_EQ(out, (Bytes{90, 81, 240, 16, 90, 81, 0xCD, 0xCD}));
}

TEST(LineKernelsTest, RangeTableAnchors) {
  const ColourTables& t = GetColourTables();
  // Both calls must return the same object, so the tables are shared and references into them may
  // be kept, as Anchor does.
  EXPECT_EQ(&t, &GetColourTables());
  struct Anchor {
    const std::array<std::uint8_t, 256>& table;
    int in, out;
  };
  // Mid values show that the tables are not simply rounded to nearest: 128 compresses to 125
  // though 16 + 128 * 219 / 255 is 125.9, and expands to 131 though 112 * 255 / 219 is 130.4.
  const Anchor anchors[] = {
      {t.luma_compress.table8, 0, 16},    {t.luma_compress.table8, 128, 125}, {t.luma_compress.table8, 255, 235},
      {t.luma_expand.table8, 16, 0},      {t.luma_expand.table8, 128, 131},   {t.luma_expand.table8, 235, 255},
      {t.chroma_compress.table8, 0, 16},  {t.chroma_compress.table8, 128, 128}, {t.chroma_compress.table8, 255, 240},
      {t.chroma_expand.table8, 16, 0},    {t.chroma_expand.table8, 128, 128}, {t.chroma_expand.table8, 240, 255},
      {t.chroma_expand_signed, 128, 0},   {t.chroma_compress_signed, 0, 128},
  };
  for (const Anchor& a : anchors) EXPECT_EQ(a.table[a.in], a.out) << a.in;
  // The integer forms agree with the 8-bit export.
  EXPECT_EQ(t.luma_compress.table1024[0], 64);
  EXPECT_EQ(t.luma_compress.table1024To8[1023], 940 >> 2);
  EXPECT_EQ(t.luma_compress.table256[255], 940);
  EXPECT_EQ(t.bt601.y_g[255], 128);
  EXPECT_EQ(t.bt709.cb_g[255], -86);
  EXPECT_EQ(t.bt601_luma[16], 0.0f);
}

TEST(LineKernelsTest, Yuv2RoundTrip) {
  // 2vuy pixels (Cb, Y) (Cr, Y): chroma 128 and 240, luma 16, 128, 235.
  const Bytes uyvy = {128, 16, 240, 128, 128, 235, 128, 16};
  Bytes yuv2(8), back(8), yuyv(8), yuv2_b(8);
  ConvertLine_2vuy_yuv2(yuv2.data(), uyvy.data(), 4);
  // The order becomes Y, Cb, Y, Cr with full-range luma and signed chroma around 0: luma 128
  // expands to 131, and chroma 240 to 255, which less 128 is 127.
  EXPECT_EQ(yuv2, (Bytes{0, 0, 131, 127, 255, 0, 0, 0}));
  ConvertLine_yuv2_2vuy(back.data(), yuv2.data(), 4);
  EXPECT_EQ(back, uyvy);
  ConvertLine_yuv2_YUY2(yuyv.data(), yuv2.data(), 4);
  EXPECT_EQ(yuyv, (Bytes{16, 128, 128, 240, 235, 128, 16, 128}));
  ConvertLine_YUY2_yuv2(yuv2_b.data(), yuyv.data(), 4);
  EXPECT_EQ(yuv2_b, yuv2);
}

TEST(LineKernelsTest, FloatKernelsClampAndSendNaNToZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Covers a half, values above and below the range, and NaN. Comparisons with NaN are false and
  // converting it to an integer is undefined, so the clamp must turn it into 0 first.
  const std::vector<float> bgrf = {0.5f, 1.5f, -1.0f, nan, 1.0f, 0.0f, nan, 1.0f};
  Bytes bgra(8);
  ConvertLine_BGRF_BGRA(bgra.data(), Raw(bgrf).data(), 2);
  // Scaling truncates: 0.5 * 255 = 127.5 gives 127, and in the 10-bit case below 0.5 * 1023 =
  // 511.5 gives 511.
  EXPECT_EQ(bgra, (Bytes{127, 255, 0, 0, 255, 0, 0, 255}));
  Bytes frgb_out(8);
  ConvertLine_FRGB_BGRA(frgb_out.data(), Raw(bgrf).data(), 2);  // read as A, R, G, B
  EXPECT_EQ(frgb_out, (Bytes{0, 0, 255, 127, 255, 0, 0, 255}));
  Bytes r10k(8);
  ConvertLine_BGRF_r10k(r10k.data(), Raw(bgrf).data(), 2);
  std::uint32_t w[2];
  std::memcpy(w, r10k.data(), 8);
  EXPECT_EQ(w[0], (0u << 22) | (1023u << 12) | (511u << 2));
  EXPECT_EQ(w[1], (0u << 22) | (0u << 12) | (1023u << 2));

  const Bytes white = {255, 255, 255, 255, 0, 51, 102, 255};
  Bytes out(32);
  ConvertLine_BGRA_BGRF(out.data(), white.data(), 2);
  float f[8];
  std::memcpy(f, out.data(), 32);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[3], 1.0f);
  EXPECT_EQ(f[4], 0.0f);
  // Compared exactly, so the kernel must multiply by this same constant; dividing by 255 could
  // differ in the last bit.
  EXPECT_EQ(f[5], 51 * 0.003921569f);
  Bytes again(8);
  ConvertLine_BGRF_BGRA(again.data(), out.data(), 2);
  EXPECT_EQ(again[0], 255);
}

TEST(LineKernelsTest, SixteenBitRgbRoundTripsEvery8BitValue) {
  Bytes bgra(256 * 4);
  for (int i = 0; i < 256; ++i) {
    // Each channel runs through all 256 values in a different order; i * 7 does so too, because 7
    // is odd. A mixed-up channel would therefore show.
    bgra[4 * i + 0] = static_cast<std::uint8_t>(i);
    bgra[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    bgra[4 * i + 2] = static_cast<std::uint8_t>(i ^ 0x5A);
    bgra[4 * i + 3] = static_cast<std::uint8_t>(i * 7);
  }
  struct Pair {
    LineKernel encode, decode;
  };
  for (const Pair& p : {Pair{ConvertLine_BGRA_B64A, ConvertLine_B64A_BGRA}, Pair{ConvertLine_BGRA_A64B, ConvertLine_A64B_BGRA}}) {
    Bytes wide(256 * 8), back(256 * 4);
    p.encode(wide.data(), bgra.data(), 256);
    p.decode(back.data(), wide.data(), 256);
    EXPECT_EQ(back, bgra);
  }
  // The decoding as given: 0x8000 and above read as full scale.
  const std::vector<std::uint16_t> b64a = {0x7F80, 0x8000, 0xFFFF, 0x0080};
  Bytes px(4);
  ConvertLine_B64A_BGRA(px.data(), Raw(b64a).data(), 1);
  // Bytes sit seven bits up in the word: 0x7F80 >> 7 = 255 and 0x0080 >> 7 = 1.
  EXPECT_EQ(px, (Bytes{255, 255, 255, 1}));
  Bytes word(4);
  ConvertLine_B64A_r10k(word.data(), Raw(b64a).data(), 1);  // R = word 2, G = 1, B = 0
  std::uint32_t w;
  std::memcpy(&w, word.data(), 4);
  // The 10-bit form keeps two more bits of the same scale, so 0x7F80 >> 5 = 1020 and not 1023,
  // while words from 0x8000 up give 1023.
  EXPECT_EQ(w, (1023u << 22) | (1023u << 12) | (1020u << 2));
}

TEST(LineKernelsTest, TenBitAndB48rRgb) {
  const Bytes bgra = {0x12, 0x34, 0x56, 0x78};
  Bytes be(4), le(4), b48r(6), back(4);
  ConvertLine_BGRA_R10k(be.data(), bgra.data(), 1);
  ConvertLine_BGRA_r10k(le.data(), bgra.data(), 1);
  // The 10-bit fields start at bits 22, 12 and 2, and an 8-bit value fills the top of its field,
  // hence shifts of 24, 14 and 4. R10k stores this word with the high byte first, r10k with the
  // low byte first.
  const std::uint32_t word = 0x56u << 24 | 0x34u << 14 | 0x12u << 4;
  EXPECT_EQ(be, (Bytes{static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                       static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)}));
  EXPECT_EQ(le, (Bytes{be[3], be[2], be[1], be[0]}));
  ConvertLine_R10k_BGRA(back.data(), be.data(), 1);
  // The source alpha 0x78 has no place in these formats, so decoding returns 255 instead.
  EXPECT_EQ(back, (Bytes{0x12, 0x34, 0x56, 255}));
  ConvertLine_r10k_BGRA(back.data(), le.data(), 1);
  EXPECT_EQ(back, (Bytes{0x12, 0x34, 0x56, 255}));
  ConvertLine_BGRA_b48r(b48r.data(), bgra.data(), 1);
  EXPECT_EQ(b48r, (Bytes{0, 0x56, 0, 0x34, 0, 0x12}));
  ConvertLine_b48r_BGRA(back.data(), b48r.data(), 1);
  EXPECT_EQ(back, (Bytes{0x12, 0x34, 0x56, 255}));
}
