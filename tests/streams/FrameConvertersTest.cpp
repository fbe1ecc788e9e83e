/*
 * Checks the whole-frame converters against worked pixel values, against the same result reached
 * in separate steps, and against a fake accelerator library. The plain tests pass a null
 * accelerator and so exercise the built-in code. The fixture tests plant a fake, load it through
 * DynlibIpp and read its call counts, which tells a kept accelerated result, bytes of 0x42, from a
 * fall back to the built-in code. One test forces the shared kernel set and has to put the choice
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "streams/DynlibIpp.h"
#include "streams/FrameConverters.h"
#include "streams/LineKernels.h"
#include "tests/streams/AcceleratorFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// `a` takes bits 0 to 9, `b` 10 to 19 and `c` 20 to 29. Nothing is masked, so each must stay
// within 0 to 1023; 1024 for `a` would land in `b`.
std::uint32_t V210Word(int a, int b, int c) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 10 | static_cast<std::uint32_t>(c) << 20;
}

// A 2vuy block of `width` x `height` with varied values.
Bytes Pattern(std::size_t bytes, int seed) {
  // The bytes depend only on size and seed. With seed 1 they start 8, 74, 139: steps of 65 or 66
  // that wrap at 256.
  Bytes b(bytes);
  for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + seed * 17) >> 1);
  return b;
}

// One pure red BGRA pixel pair through ConvertFrame_BGRA_2vuy with `height` rows: the luma.
int RedLuma(DynlibIpp* accelerator, std::int32_t height) {
  Bytes bgra(8 * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    bgra[i + 2] = 255;
    bgra[i + 3] = 255;
  }
  Bytes out(4 * static_cast<std::size_t>(height));
  ConvertFrame_BGRA_2vuy(accelerator, out.data(), 4, bgra.data(), 8, 2, height);
  // A 2vuy pair is Cb, Y, Cr, Y, so byte 1 of a row is its first luma. Reading the last row, byte
  // 2301 for 576 rows, also shows that the conversion reached the end of the block.
  return out[4 * (static_cast<std::size_t>(height) - 1) + 1];
}

// Members are destroyed in reverse order: the record goes before the DynlibIpp whose module it was
// built from, and the planter goes last.
class AcceleratedConvertersTest : public ::testing::Test {
 protected:
  // Loads the fake of that variant, recording calls and answering `result`.
  void Load(const char* variant, std::int32_t result) {
    // The order matters: the fake has to be planted before LoadIpp looks for it, and the record
    // needs the loaded module. The reset then sets the answer for later calls, 0 for success or,
    // in the failure test, -7.
    planter.Plant(variant, "streamsipp_64.dll");
    ASSERT_TRUE(ipp.LoadIpp(true));
    record = std::make_unique<FakeRecord>(ipp.Module());
    ASSERT_TRUE(record->Ok());
    record->reset(result);
  }
  Planter planter;
  DynlibIpp ipp;
  std::unique_ptr<FakeRecord> record;
};

}  // namespace

// Only the top 8 bits of each value count: 940 >> 2 is luma 235, which gives 254 rather than 255,
// and 64 >> 2 is 16, which gives 0. The values run Cb, Y, Cr, Y across the word boundaries, so six
// pixels fill four words.
TEST(FrameConvertersTest, V210ToBGRACheckPoints) {
  // Pixels 0, 1: Y 940 with neutral chroma; 2, 3: Y 64; 4, 5: Y 940 again.
  const std::uint32_t words[4] = {V210Word(512, 940, 512), V210Word(940, 512, 64), V210Word(512, 64, 512),
                                  V210Word(940, 512, 940)};
  Bytes out(6 * 4, 0);
  ConvertFrame_v210_BGRA(nullptr, out.data(), 24, words, 16, 6, 1);
  const Bytes expect = {254, 254, 254, 255, 254, 254, 254, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                        254, 254, 254, 255, 254, 254, 254, 255};
  EXPECT_EQ(out, expect);
}

// The same red on both sides of the switch pins the boundary exactly: 576 rows still use the first
// standard, 577 the second.
TEST(FrameConvertersTest, HeightChoosesTheStandardForRgbTo422) {
  EXPECT_EQ(RedLuma(nullptr, 576), 81);  // BT.601
  EXPECT_EQ(RedLuma(nullptr, 577), 63);  // BT.709
}

TEST(FrameConvertersTest, ShuffleFrom24BitAddsAlpha) {
  // 24BG (B, G, R) to RGBA: map 2, 1, 0 and alpha at position 3.
  const Bytes bgr = {10, 20, 30, 11, 21, 31};
  // An entry names the source byte for its destination position; 4 lies past the source pixel and
  // takes the alpha argument, here 255. The last argument of the call sets the pixel sizes: 2 is 3
  // to 4 bytes, 3 is 4 to 3, 4 is 3 to 3.
  const std::int32_t map[4] = {2, 1, 0, 4};
  Bytes out(8);
  ConvertFrame_RGB8Shuffle(nullptr, out.data(), 8, bgr.data(), 6, 2, 1, 255, map, 2);
  EXPECT_EQ(out, (Bytes{30, 20, 10, 255, 31, 21, 11, 255}));
  // 4 to 3 and 3 to 3.
  const std::int32_t drop[4] = {2, 1, 0, 0};
  Bytes three(3);
  ConvertFrame_RGB8Shuffle(nullptr, three.data(), 3, out.data(), 8, 1, 1, 255, drop, 3);
  EXPECT_EQ(three, (Bytes{10, 20, 30}));
  ConvertFrame_RGB8Shuffle(nullptr, three.data(), 3, bgr.data(), 6, 1, 1, 255, drop, 4);
  EXPECT_EQ(three, (Bytes{30, 20, 10}));
  // An unknown kind writes nothing.
  Bytes untouched(8, 7);
  ConvertFrame_RGB8Shuffle(nullptr, untouched.data(), 8, bgr.data(), 6, 2, 1, 255, map, 9);
  EXPECT_EQ(untouched, Bytes(8, 7));
}

TEST(FrameConvertersTest, TextRamp) {
  const Bytes bgra = {0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 255};
  Bytes out(3);
  ConvertFrame_BGRA_TEXT(nullptr, out.data(), 3, bgra.data(), 12, 3, 1);
  EXPECT_EQ(out, (Bytes{' ', '#', '+'}));
}

TEST(FrameConvertersTest, CopyTakesTheShorterStride) {
  const Bytes src = Pattern(3 * 10, 1);
  Bytes same(30, 0);
  // The row length comes from the strides, not the width: a width of 2 still copies all 10 bytes
  // of each row.
  ConvertFrame_Copy(nullptr, same.data(), 10, src.data(), 10, 2, 3);
  EXPECT_EQ(same, src);
  // Source rows of 6 bytes into destination rows of 10: 6 bytes a row, the rest untouched.
  Bytes wide(30, 0xEE);
  ConvertFrame_Copy(nullptr, wide.data(), 10, src.data(), 6, 1, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(wide[10 * y + x], x < 6 ? src[6 * y + x] : 0xEE) << y << " " << x;
    }
  }
}

TEST(FrameConvertersTest, EmptyBlocksWriteNothing) {
  const Bytes src = Pattern(64, 2);
  const FrameConverter converters[] = {ConvertFrame_Copy, ConvertFrame_v210_BGRA, ConvertFrame_2vuy_BGRA,
                                       ConvertFrame_BGRA_yuv2, ConvertFrame_BGRA_YUY2, ConvertFrame_Swap32};
  for (FrameConverter c : converters) {
    // Negative sizes are tried as well as zero, because a negative count cast to an unsigned size
    // would become huge.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-2, 4}, std::pair{4, -1}}) {
      Bytes dst(64, 0x5C);
      c(nullptr, dst.data(), 16, src.data(), 16, w, h);
      EXPECT_EQ(dst, Bytes(64, 0x5C));
    }
  }
}

TEST(FrameConvertersTest, SwapsAndTwoLegConvertersMatchTheirLegs) {
  const Bytes uyvy = Pattern(8 * 3, 3);
  Bytes yuyv(24), back(24);
  ConvertFrame_Swap16(nullptr, yuyv.data(), 8, uyvy.data(), 8, 4, 3);
  ConvertFrame_Swap16(nullptr, back.data(), 8, yuyv.data(), 8, 4, 3);
  EXPECT_EQ(back, uyvy);
  // A converter that merely copied would pass the round trip above. The pattern starts 25, 91, so
  // this line fails unless the bytes really changed places.
  EXPECT_EQ(yuyv[0], uyvy[1]);
  const Bytes words = {1, 2, 3, 4};
  Bytes swapped(4);
  ConvertFrame_Swap32(nullptr, swapped.data(), 4, words.data(), 4, 1, 1);
  EXPECT_EQ(swapped, (Bytes{4, 3, 2, 1}));

  // BGRA to v210 equals BGRA to 2vuy then 2vuy to v210, at both heights of the switch.
  for (std::int32_t height : {4, 580}) {
    const std::int32_t width = 7;
    const Bytes bgra = Pattern(28 * static_cast<std::size_t>(height), 4);
    const std::int32_t v210_stride = static_cast<std::int32_t>(V210LineBytes(width));
    Bytes direct(static_cast<std::size_t>(v210_stride) * height), temp(14 * static_cast<std::size_t>(height)),
        legs(direct.size());
    ConvertFrame_BGRA_v210(nullptr, direct.data(), v210_stride, bgra.data(), 28, width, height);
    ConvertFrame_BGRA_2vuy(nullptr, temp.data(), 14, bgra.data(), 28, width, height);
    ConvertFrame_2vuy_v210(nullptr, legs.data(), v210_stride, temp.data(), 14, width, height);
    EXPECT_EQ(direct, legs) << height;
    Bytes yuv2(temp.size()), yuv2_legs(temp.size());
    ConvertFrame_BGRA_yuv2(nullptr, yuv2.data(), 14, bgra.data(), 28, width, height);
    ConvertFrame_2vuy_yuv2(nullptr, yuv2_legs.data(), 14, temp.data(), 14, width, height);
    EXPECT_EQ(yuv2, yuv2_legs) << height;
  }
}

// The one-pass RGBA converters give the bytes of their two steps, for odd widths too.
TEST(FrameConvertersTest, FusedRGBAEqualsBGRAThenShuffle) {
  const std::int32_t map[4] = {2, 1, 0, 3};
  // A fused converter stands in only for the exact pair of steps it replaces. Another kind or
  // another map answers null, and the two steps must then be run separately.
  EXPECT_EQ(FusedWithShuffle(ConvertFrame_v210_BGRA, map, 5), ConvertFrame_v210_RGBA);
  EXPECT_EQ(FusedWithShuffle(ConvertFrame_2vuy_BGRA, map, 5), ConvertFrame_2vuy_RGBA);
  EXPECT_EQ(FusedWithShuffle(ConvertFrame_v210_BGRA, map, 2), nullptr);
  const std::int32_t other[4] = {3, 2, 1, 0};
  EXPECT_EQ(FusedWithShuffle(ConvertFrame_v210_BGRA, other, 5), nullptr);
  for (std::int32_t width : {1, 6, 7, 33, 1280, 1921}) {
    const std::int32_t height = 3;
    // The 4 extra bytes make the stride differ from the row length, so stepping by the row length
    // would read the wrong source from the second row on.
    const std::int32_t v210_stride = static_cast<std::int32_t>(V210LineBytes(width)) + 4;
    const std::int32_t rgba_stride = 4 * width;
    const Bytes v210 = Pattern(static_cast<std::size_t>(v210_stride) * height, width);
    const Bytes uyvy = Pattern(2 * static_cast<std::size_t>(width) * height, width + 1);
    for (auto [fused, first, src, stride] :
         {std::tuple{&ConvertFrame_v210_RGBA, &ConvertFrame_v210_BGRA, &v210, v210_stride},
          std::tuple{&ConvertFrame_2vuy_RGBA, &ConvertFrame_2vuy_BGRA, &uyvy, 2 * width}}) {
      Bytes bgra(static_cast<std::size_t>(rgba_stride) * height), expect(bgra.size()), got(bgra.size());
      first(nullptr, bgra.data(), rgba_stride, src->data(), stride, width, height);
      ConvertFrame_RGB8Shuffle(nullptr, expect.data(), rgba_stride, bgra.data(), rgba_stride, width, height, 255, map, 5);
      fused(nullptr, got.data(), rgba_stride, src->data(), stride, width, height);
      EXPECT_EQ(got, expect) << width;
    }
  }
}

// The v210 converters under every kernel set, those with a one-pass kernel and those that
// go through a 4:2:2 row, give the scalar set's bytes, row strides longer than the rows.
TEST(FrameConvertersTest, V210ToPixelsEqualAcrossKernelSets) {
  // Puts the default choice back on every way out of the scope; a forced set left behind would
  // change what later tests run on.
  struct Restore {
    ~Restore() { ForceLineKernels(nullptr); }
  } restore;
  auto convert = [](const LineKernelSet* set, FrameConverter converter, const Bytes& v210, std::int32_t stride,
                    std::int32_t width, std::int32_t height) {
    ForceLineKernels(set);
    // Each row has 8 spare bytes of 0xCD and the whole block is compared, so a set that writes
    // past its row where the scalar set does not shows up as a difference.
    Bytes out(static_cast<std::size_t>(4 * width + 8) * height, 0xCD);
    converter(nullptr, out.data(), 4 * width + 8, v210.data(), stride, width, height);
    return out;
  };
  for (std::int32_t width : {1, 7, 97, 193, 1921}) {
    const std::int32_t height = 3;
    const std::int32_t stride = static_cast<std::int32_t>(V210LineBytes(width)) + 12;
    const Bytes v210 = Pattern(static_cast<std::size_t>(stride) * height, width);
    for (FrameConverter converter : {ConvertFrame_v210_RGBA, ConvertFrame_v210_BGRA}) {
      const Bytes expect = convert(&ScalarLineKernels(), converter, v210, stride, width, height);
      for (const LineKernelSet* set :
           {Sse2LineKernels(), Avx2LineKernels(), Avx512LineKernels(), Avx512VbmiLineKernels()}) {
        if (set == nullptr) continue;
        EXPECT_EQ(convert(set, converter, v210, stride, width, height), expect) << set->name;
      }
    }
  }
}

TEST(FrameConvertersTest, YV12WithoutAcceleratorWritesNothing) {
  const Bytes src = Pattern(64, 5);
  Bytes dst(64, 0x33);
  ConvertFrame_YV12_2vuy(nullptr, dst.data(), 8, src.data(), 8, 4, 4);
  ConvertFrame_2vuy_YV12(nullptr, dst.data(), 8, src.data(), 8, 4, 4);
  ConvertFrame_YV12_BGRA(nullptr, dst.data(), 16, src.data(), 8, 4, 2);
  EXPECT_EQ(dst, Bytes(64, 0x33));
  // These converters depend on one accelerator entry for their 4:2:0 leg, which is why the calls
  // above left the block alone. An answer of -1 means that the converter can run without the
  // accelerator.
  EXPECT_EQ(RequiredAcceleratorEntry(ConvertFrame_YV12_BGRA), kIppYCrCb420ToCbYCr422_8u_P3C2R);
  EXPECT_EQ(RequiredAcceleratorEntry(ConvertFrame_BGRA_YV12), kIppCbYCr422ToYCrCb420_8u_C2P3R);
  EXPECT_EQ(RequiredAcceleratorEntry(ConvertFrame_YUY2_YV12), kIppYCbCr422ToYCrCb420_8u_C2P3R);
  EXPECT_EQ(RequiredAcceleratorEntry(ConvertFrame_v210_BGRA), -1);
}

TEST_F(AcceleratedConvertersTest, SucceedingCallIsKept) {
  Load("full", 0);
  const Bytes uyvy = Pattern(16 * 3, 6);
  Bytes out(40 * 3, 0);
  ConvertFrame_2vuy_BGRA(&ipp, out.data(), 40, uyvy.data(), 16, 8, 3);
  EXPECT_EQ(record->calls(kIppCbYCr422ToBGR_8u_C2C4R), 1);
  std::int32_t w, h, ss, ds;
  record->last(&w, &h, &ss, &ds);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(ss, 16);
  EXPECT_EQ(ds, 40);
  for (int y = 0; y < 3; ++y) {
    // Eight pixels fill 32 bytes of each 40-byte row. The 8 bytes of padding must stay 0, and 0x42
    // in the rest shows that the built-in code did not run over the accelerated result.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(out[40 * y + x], x < 32 ? 0x42 : 0) << y << " " << x;
  }
  // The live road's first leg stays ours; the second is the one accelerated call.
  const std::uint32_t words[8] = {V210Word(512, 940, 512), V210Word(940, 512, 940), V210Word(512, 940, 512),
                                  V210Word(940, 512, 940)};
  Bytes bgra(24);
  ConvertFrame_v210_BGRA(&ipp, bgra.data(), 24, words, 16, 6, 1);
  // Counts run on from Load: one call for the 2vuy frame and one for this second leg.
  EXPECT_EQ(record->calls(kIppCbYCr422ToBGR_8u_C2C4R), 2);
  EXPECT_EQ(bgra, Bytes(24, 0x42));
  // A shuffle of 3 to 4 bytes.
  const std::int32_t map[4] = {2, 1, 0, 4};
  Bytes rgba(8);
  ConvertFrame_RGB8Shuffle(&ipp, rgba.data(), 8, uyvy.data(), 6, 2, 1, 255, map, 2);
  EXPECT_EQ(record->calls(kIppSwapChannels_8u_C3C4R), 1);
  EXPECT_EQ(rgba, Bytes(8, 0x42));
  // The 4:2:0 converters with their entry points.
  Bytes yv12(16 * 16, 0);
  ConvertFrame_2vuy_YV12(&ipp, yv12.data(), 4, uyvy.data(), 16, 8, 2);
  EXPECT_EQ(record->calls(kIppCbYCr422ToYCrCb420_8u_C2P3R), 1);
  EXPECT_EQ(yv12[0], 0x42);
  EXPECT_EQ(yv12[16], 0x42);  // Cr plane at width x height
}

TEST_F(AcceleratedConvertersTest, FailingCallRunsTheOwnPathOverTheWholeBlock) {
  Load("full", -7);
  const Bytes uyvy = Pattern(16 * 5, 7);
  Bytes out(32 * 5, 0), expect(32 * 5, 0);
  ConvertFrame_2vuy_BGRA(&ipp, out.data(), 32, uyvy.data(), 16, 8, 5);
  ConvertFrame_2vuy_BGRA(nullptr, expect.data(), 32, uyvy.data(), 16, 8, 5);
  // The comparison frame was made with a null accelerator and adds nothing to the count. One call
  // for five rows shows that the block is offered whole and not retried after the failure.
  EXPECT_EQ(record->calls(kIppCbYCr422ToBGR_8u_C2C4R), 1);
  EXPECT_EQ(out, expect);
  // BGRA to 2vuy at 576 rows asks the accelerator, at 577 it does not.
  EXPECT_EQ(RedLuma(&ipp, 576), 81);
  EXPECT_EQ(record->calls(kIppBGRToCbYCr422_8u_AC4C2R), 1);
  EXPECT_EQ(RedLuma(&ipp, 577), 63);
  EXPECT_EQ(record->calls(kIppBGRToCbYCr422_8u_AC4C2R), 1);
}

TEST_F(AcceleratedConvertersTest, MissingEntryPointRunsTheOwnPath) {
  // The library as a whole still loads here, as Load asserts, so a missing entry point has to be
  // noticed by the converter that wants it. An accelerated result would be all 0x42 and differ
  // from `expect`.
  Load("partial", 0);
  const Bytes uyvy = Pattern(16 * 2, 8);
  Bytes out(32 * 2, 0), expect(32 * 2, 0);
  ConvertFrame_2vuy_BGRA(&ipp, out.data(), 32, uyvy.data(), 16, 8, 2);
  ConvertFrame_2vuy_BGRA(nullptr, expect.data(), 32, uyvy.data(), 16, 8, 2);
  EXPECT_EQ(out, expect);
  // The partial fake still has the YUY2 entry point.
  ConvertFrame_YUY2_BGRA(&ipp, out.data(), 32, uyvy.data(), 16, 8, 2);
  EXPECT_EQ(record->calls(kIppYCbCr422ToBGR_8u_C2C4R), 1);
  EXPECT_EQ(out, Bytes(64, 0x42));
}
