#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "streams/StreamsLut.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Copying is deleted, so the helpers hand out the table by pointer.
std::unique_ptr<StreamsLut> RangeLut(float black, float white, bool compress) {
  auto lut = std::make_unique<StreamsLut>();
  lut->SetIdentity();
  lut->SetBlack(black);
  lut->SetWhite(white);
  if (compress) {
    lut->CompressRange();
  } else {
    lut->ExpandRange();
  }
  return lut;
}

}  // namespace

static_assert(!std::is_copy_constructible_v<StreamsLut>);
static_assert(!std::is_copy_assignable_v<StreamsLut>);

TEST(LutTest, NewTableIsIdentityWithDefaultPoints) {
  StreamsLut lut;
  EXPECT_EQ(lut.GetWhite(), 1023.0f);
  EXPECT_EQ(lut.GetBlack(), 0.0f);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(lut.Channel(c)[i], static_cast<float>(i));
  }
}

TEST(LutTest, PointsAreClampedAndNaNGoesToZero) {
  StreamsLut lut;
  lut.SetWhite(2000.0f);
  lut.SetBlack(-5.0f);
  EXPECT_EQ(lut.GetWhite(), 1023.0f);
  EXPECT_EQ(lut.GetBlack(), 0.0f);
  lut.SetWhite(kNaN);
  lut.SetBlack(kNaN);
  EXPECT_EQ(lut.GetWhite(), 0.0f);
  EXPECT_EQ(lut.GetBlack(), 0.0f);
}

TEST(LutTest, ExpandRangeVideoLuma) {
  auto lut = RangeLut(64.0f, 940.0f, false);
  const float* r = lut->Channel(0);
  EXPECT_EQ(r[64], 0.0f);
  EXPECT_FLOAT_EQ(r[65], 1.1689497f);
  EXPECT_FLOAT_EQ(r[502], 511.99997f);
  EXPECT_EQ(r[940], 1023.0f);
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(r[i], 0.0f);
  for (int i = 940; i < 1024; ++i) EXPECT_EQ(r[i], 1023.0f);
}

TEST(LutTest, CompressRangeVideoLumaAndChroma) {
  auto luma = RangeLut(64.0f, 940.0f, true);
  EXPECT_EQ(luma->Channel(0)[0], 64.0f);
  EXPECT_FLOAT_EQ(luma->Channel(0)[1], 64.856445f);
  EXPECT_EQ(luma->Channel(0)[512], 502.5f);
  EXPECT_FLOAT_EQ(luma->Channel(0)[1022], 939.28711f);
  EXPECT_EQ(luma->Channel(0)[1023], 940.0f);
  auto chroma = RangeLut(64.0f, 960.0f, true);
  EXPECT_EQ(chroma->Channel(2)[1023], 960.0f);
}

TEST(LutTest, DegenerateRanges) {
  // White equal to black: span 1.
  auto flat = RangeLut(100.0f, 100.0f, false);
  for (int i = 0; i < 1024; ++i) {
    const float expect = std::fmin(std::fmax((static_cast<float>(i) - 100.0f) * 1024.0f, 0.0f), 1023.0f);
    ASSERT_EQ(flat->Channel(1)[i], expect) << i;
  }
  // Black above white: every entry becomes the white point.
  auto inverted = RangeLut(900.0f, 100.0f, true);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(inverted->Channel(0)[i], 100.0f);
}

TEST(LutTest, ExportTables8) {
  StreamsLut lut;
  std::vector<std::uint8_t> red(256 + 16, 0xAA), green(256, 0xAA);
  lut.ExportTables8(red.data(), nullptr, nullptr);
  for (int i : {0, 1, 2, 127, 128, 254, 255}) EXPECT_EQ(red[i], i);
  for (std::size_t i = 256; i < red.size(); ++i) EXPECT_EQ(red[i], 0xAA);
  // Sample points: 0, 4, 8, ..., 509, 513, ..., 1018, 1023.
  const int points[][2] = {{0, 0}, {1, 4}, {2, 8}, {127, 509}, {128, 513}, {254, 1018}, {255, 1023}};
  for (const auto& p : points) EXPECT_EQ(StreamsLut::ExportIndex(p[0]), p[1]);
  lut.ExportTables8(nullptr, green.data(), nullptr);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(green[i], i);

  auto video = RangeLut(64.0f, 940.0f, true);
  video->ExportTables8(red.data(), nullptr, nullptr);
  EXPECT_EQ(red[0], 16);
  EXPECT_EQ(red[128], 125);
  EXPECT_EQ(red[255], 235);
}

TEST(LutTest, CopyFrom) {
  auto source = RangeLut(64.0f, 940.0f, false);
  source->SetBlack(300.0f);
  StreamsLut target;
  target.SetBlack(7.0f);
  target.CopyFrom(source.get());
  EXPECT_EQ(target.GetWhite(), 940.0f);
  EXPECT_EQ(target.GetBlack(), 7.0f);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(target.Channel(c)[i], source->Channel(c)[i]);
  }
  // Null and self leave the table as it was.
  target.CopyFrom(nullptr);
  target.CopyFrom(&target);
  EXPECT_EQ(target.GetWhite(), 940.0f);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(target.Channel(0)[i], source->Channel(0)[i]);
}

TEST(LutTest, Gain) {
  StreamsLut lut;
  const float gain[3] = {100.0f, 50.0f, 0.0f};
  lut.ApplyGain(gain);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(lut.Channel(0)[i], static_cast<float>(i));
    ASSERT_EQ(lut.Channel(1)[i], static_cast<float>(i) * 0.5f);
    ASSERT_EQ(lut.Channel(2)[i], 0.0f);
  }
  const float nan_gain[3] = {kNaN, kNaN, kNaN};
  lut.ApplyGain(nan_gain);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(lut.Channel(c)[700], 0.0f);
}

TEST(LutTest, Invert) {
  struct Case {
    std::int32_t channel;
    bool inverted[3];
  };
  const Case cases[] = {{1, {false, true, false}}, {3, {true, true, true}}, {7, {false, false, false}}};
  for (const Case& k : cases) {
    StreamsLut lut;
    const StreamsLutInvertArgs args{k.channel, 0.0f};
    lut.ApplyInvert(&args);
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 1024; i += 31) {
        const float expect = k.inverted[c] ? 1023.0f - static_cast<float>(i) : static_cast<float>(i);
        ASSERT_EQ(lut.Channel(c)[i], expect) << k.channel << " " << c << " " << i;
      }
    }
  }
}

TEST(LutTest, Operations) {
  using Op = StreamsLutOperation;
  auto apply = [](std::int32_t op, float percent) {
    auto lut = std::make_unique<StreamsLut>();
    lut->SetWhite(1000.0f);
    const StreamsLutOperationArgs args{op, {percent, percent, percent}};
    lut->ApplyOperation(&args);
    return lut;
  };
  EXPECT_EQ(apply(static_cast<int>(Op::And), 50.0f)->Channel(0)[600], 88.0f);  // 600 AND 511
  auto sub = apply(static_cast<int>(Op::Subtract), 100.0f);
  auto add = apply(static_cast<int>(Op::Add), 100.0f);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(sub->Channel(1)[i], 0.0f);
    ASSERT_EQ(add->Channel(1)[i], 1000.0f);
  }
  auto partial = apply(static_cast<int>(Op::PartialInvert), 100.0f);
  EXPECT_EQ(partial->Channel(2)[23], 1000.0f);  // 1023 - 23, clamped to the white point
  EXPECT_EQ(partial->Channel(2)[1000], 23.0f);
  for (std::int32_t op : {10, 12, -1}) {
    auto lut = apply(op, 30.0f);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(lut->Channel(0)[i], std::fmin(static_cast<float>(i), 1000.0f));
  }
  // A NaN operand goes to 0: Max keeps every entry, Min zeroes them.
  auto max = apply(static_cast<int>(Op::Max), kNaN);
  auto min = apply(static_cast<int>(Op::Min), kNaN);
  EXPECT_EQ(max->Channel(0)[500], 500.0f);
  EXPECT_EQ(min->Channel(0)[500], 0.0f);
}

TEST(LutTest, WeightCurvesSumToOne) {
  const StreamsLutWeightCurves& w = StreamsLut::WeightCurves();
  EXPECT_EQ(&w, &StreamsLut::WeightCurves());
  EXPECT_EQ(w.shadow[0], 1.0f);
  EXPECT_EQ(w.highlight[1023], 1.0f);
  for (int i = 0; i < 1024; ++i) {
    ASSERT_NEAR(w.shadow[i] + w.midtone[i] + w.highlight[i], 1.0f, 1e-6f) << i;
  }
}

TEST(LutTest, ThreeRange) {
  float p[24] = {};
  p[14] = 100.0f;  // group 2 (midtones), red
  StreamsLut lut;
  lut.ApplyThreeRange(p);
  const StreamsLutWeightCurves& w = StreamsLut::WeightCurves();
  EXPECT_EQ(lut.Channel(0)[0], 0.0f);
  EXPECT_EQ(lut.Channel(0)[1023], 1023.0f);
  EXPECT_NEAR(lut.Channel(0)[512], 512.0f + 512.0f * w.midtone[512], 0.01f);
  EXPECT_NEAR(w.midtone[512], 0.5f, 1e-3f);
  EXPECT_NEAR(lut.Channel(1)[512], 512.0f, 0.001f);

  // A master value of 150 is clamped to 100 before the ranges add theirs: every range gets
  // +100 % (entries double, clamped), whatever the range values add on top.
  float q[24] = {};
  q[1] = 150.0f;
  q[8] = 50.0f;
  StreamsLut doubled;
  doubled.ApplyThreeRange(q);
  EXPECT_NEAR(doubled.Channel(2)[300], 600.0f, 0.01f);
  EXPECT_EQ(doubled.Channel(2)[700], 1023.0f);
}

// Entries written through the table's own access may leave 0 to 1023 or be NaN: the tonal
// operations look their weights up at a clamped index, and every result is clamped with NaN
// going to the lower bound.
TEST(LutTest, EntriesOutsideTheScaleStayInBounds) {
  auto spoil = [](StreamsLut& lut) {
    for (int c = 0; c < 3; ++c) {
      float* t = lut.Channel(c);
      t[10] = kNaN;
      t[20] = -50.0f;
      t[30] = 5000.0f;
    }
  };
  StreamsLut three;
  spoil(three);
  const float p[24] = {};
  three.ApplyThreeRange(p);
  EXPECT_EQ(three.Channel(0)[10], 0.0f);
  EXPECT_EQ(three.Channel(1)[20], 0.0f);
  EXPECT_EQ(three.Channel(2)[30], 1023.0f);

  StreamsLut compress, expand;
  spoil(compress);
  spoil(expand);
  compress.SetBlack(64.0f);
  compress.SetWhite(940.0f);
  compress.CompressRange();
  expand.ExpandRange();
  EXPECT_EQ(compress.Channel(0)[10], 64.0f);
  EXPECT_EQ(compress.Channel(0)[30], 940.0f);
  EXPECT_EQ(expand.Channel(0)[10], 0.0f);

  StreamsLut exported;
  spoil(exported);
  exported.Channel(0)[0] = kNaN;
  exported.Channel(0)[1023] = 5000.0f;
  std::uint8_t out[256];
  exported.ExportTables8(out, nullptr, nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[255], 255);
}

// ---- Tone curves and the integer exports ----

namespace {

const float kInf = std::numeric_limits<float>::infinity();

// The 8-bit export's sample point i: floor(i * 1023 / 255) in exact integer arithmetic (the
// single-precision quotient is never within rounding of an integer it does not equal).
int SamplePoint(int i) { return i * 1023 / 255; }

// What every integer export does with an entry: clamp to 0 to 1023 (NaN 0), take the integer part.
std::int32_t Code(float v) {
  if (std::isnan(v) || v <= 0.0f) return 0;
  if (v >= 1023.0f) return 1023;
  return static_cast<std::int32_t>(std::floor(v));
}

// A table that is not the identity, with entries written through the channel access that lie
// outside the scale.
std::unique_ptr<StreamsLut> MixedTable() {
  auto lut = std::make_unique<StreamsLut>();
  const float gain[3] = {100.0f, 37.0f, 100.0f};
  lut->ApplyGain(gain);
  const StreamsLutInvertArgs invert{2, 0.0f};
  lut->ApplyInvert(&invert);
  for (int c = 0; c < 3; ++c) {
    float* t = lut->Channel(c);
    t[0] = kNaN;
    t[1] = -7.5f;
    t[2] = 5000.0f;
    t[3] = kInf;
    t[4] = -kInf;
    t[5] = 1023.9f;
    t[6] = 0.999f;
  }
  return lut;
}

// The packed export of a table, modelled from its entries: word j holds entry 2j in bits 6 to
// 15 and entry 2j + 1 in bits 22 to 31, little-endian.
std::vector<std::uint8_t> PackedModel(const StreamsLut& lut) {
  std::vector<std::uint8_t> bytes;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; i += 2) {
      const std::uint64_t word = (static_cast<std::uint64_t>(Code(lut.Channel(c)[i + 1])) << 22) |
                                 (static_cast<std::uint64_t>(Code(lut.Channel(c)[i])) << 6);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    }
  }
  return bytes;
}

bool InRange(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1023.0f; }

}  // namespace

TEST(LutExportTest, IntegerExportsFollowTheEntries) {
  StreamsLut identity;
  auto mixed = MixedTable();
  const StreamsLut* const tables[] = {&identity, mixed.get()};
  for (const StreamsLut* lut : tables) {
    // Guard entries after each table catch a write past its end.
    std::vector<std::int32_t> t256(3 * 257, -1), t1024(3 * 1025, -1), to8(3 * 1025, -1);
    std::vector<std::int16_t> shorts(3 * 1025, -1);
    lut->ExportTables256(&t256[0], &t256[257], &t256[514]);
    lut->ExportTables1024(&t1024[0], &t1024[1025], &t1024[2050]);
    lut->ExportTables1024Short(&shorts[0], &shorts[1025], &shorts[2050]);
    lut->ExportTables1024To8(&to8[0], &to8[1025], &to8[2050]);
    for (int c = 0; c < 3; ++c) {
      const float* t = lut->Channel(c);
      for (int i = 0; i < 256; ++i) {
        const float v = t[SamplePoint(i)];
        const std::int32_t rounded = std::isnan(v) ? 0 : Code(v + 0.5f);
        ASSERT_EQ(t256[257 * c + i], rounded) << c << " " << i;
      }
      ASSERT_EQ(t256[257 * c + 256], -1);
      for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(t1024[1025 * c + i], Code(t[i])) << c << " " << i;
        ASSERT_EQ(shorts[1025 * c + i], Code(t[i])) << c << " " << i;
        ASSERT_EQ(to8[1025 * c + i], Code(t[i]) / 4) << c << " " << i;
      }
      ASSERT_EQ(t1024[1025 * c + 1024], -1);
      ASSERT_EQ(shorts[1025 * c + 1024], -1);
      ASSERT_EQ(to8[1025 * c + 1024], -1);
    }
  }
  // On the identity: the sample points themselves, i >> 2, and the entries' NaN/inf codes.
  std::int32_t samples[256];
  std::int32_t eight[1024];
  identity.ExportTables256(samples, nullptr, nullptr);
  identity.ExportTables1024To8(nullptr, eight, nullptr);
  for (int i : {0, 1, 2, 85, 127, 128, 170, 254, 255}) EXPECT_EQ(samples[i], SamplePoint(i)) << i;
  EXPECT_EQ(samples[128], 513);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(eight[i], i >> 2);
  std::int32_t mixed_red[1024];
  mixed->ExportTables1024(mixed_red, nullptr, nullptr);
  const std::int32_t expect[] = {0, 0, 1023, 1023, 0, 1023, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mixed_red[i], expect[i]) << i;
}

TEST(LutExportTest, NullPointersSkipTheirChannel) {
  StreamsLut lut;
  lut.Channel(1)[5] = 300.0f;
  std::vector<std::int32_t> green(1024, -1);
  std::vector<std::int16_t> blue(1024, -1);
  lut.ExportTables1024(nullptr, green.data(), nullptr);
  lut.ExportTables1024Short(nullptr, nullptr, blue.data());
  EXPECT_EQ(green[5], 300);
  EXPECT_EQ(blue[5], 5);
  lut.ExportTables256(nullptr, nullptr, nullptr);  // nothing to write, nothing read
  lut.ExportTables1024To8(nullptr, nullptr, nullptr);
}

TEST(LutExportTest, PackedTable) {
  StreamsLut identity;
  auto mixed = MixedTable();
  const StreamsLut* const tables[] = {&identity, mixed.get()};
  for (const StreamsLut* lut : tables) {
    const std::vector<std::uint8_t> expect = PackedModel(*lut);
    ASSERT_EQ(expect.size(), 6144u);
    // Aligned and at an odd address, with guard bytes on both sides.
    for (std::size_t at : {std::size_t{8}, std::size_t{9}}) {
      std::vector<std::uint8_t> buffer(6144 + 32, 0x5A);
      lut->ExportPackedTable(buffer.data() + at, 6144);
      for (std::size_t i = 0; i < at; ++i) ASSERT_EQ(buffer[i], 0x5A);
      for (std::size_t i = 0; i < 6144; ++i) ASSERT_EQ(buffer[at + i], expect[i]) << at << " " << i;
      for (std::size_t i = at + 6144; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A);
    }
  }
  // The identity's first words, and a buffer one byte short (or bytes that read as negative
  // in 32 bits) left untouched.
  std::vector<std::uint8_t> buffer(6144, 0);
  identity.ExportPackedTable(buffer.data(), 6144);
  auto word = [&](int j) {
    return static_cast<std::uint32_t>(buffer[4 * j]) | (static_cast<std::uint32_t>(buffer[4 * j + 1]) << 8) |
           (static_cast<std::uint32_t>(buffer[4 * j + 2]) << 16) | (static_cast<std::uint32_t>(buffer[4 * j + 3]) << 24);
  };
  EXPECT_EQ(word(0), 0x400000u);
  EXPECT_EQ(word(1), 0xC00080u);
  EXPECT_EQ(word(511), (1023u << 22) | (1022u << 6));
  EXPECT_EQ(word(512), 0x400000u);  // green starts again at entry 0
  std::vector<std::uint8_t> short_buffer(6143, 0xEE);
  identity.ExportPackedTable(short_buffer.data(), 6143);
  for (std::uint8_t b : short_buffer) ASSERT_EQ(b, 0xEE);
  identity.ExportPackedTable(nullptr, 6144);
}

TEST(LutToneTest, ContrastValue) {
  StreamsLut lut;
  struct Case {
    float x, strength, pivot, expect;
  };
  const Case cases[] = {
      // Strength 50 at pivot 512: black point 256, factor 2, white reached at 767.5.
      {256.0f, 50.0f, 512.0f, 0.0f},
      {300.0f, 50.0f, 512.0f, 88.0f},
      {767.5f, 50.0f, 512.0f, 1023.0f},
      {900.0f, 50.0f, 512.0f, 1023.0f},
      {100.0f, 50.0f, 512.0f, 0.0f},
      // Strength 100: a threshold at the pivot; -100: the pivot; beyond either: 0.
      {511.9f, 100.0f, 512.0f, 0.0f},
      {512.0f, 100.0f, 512.0f, 1023.0f},
      {3.0f, -100.0f, 512.0f, 512.0f},
      {1000.0f, -100.0f, 512.0f, 512.0f},
      {700.0f, 150.0f, 512.0f, 0.0f},
      {700.0f, -150.0f, 512.0f, 0.0f},
      // Strength -50: halfway to the pivot.
      {0.0f, -50.0f, 512.0f, 256.0f},
      {1000.0f, -50.0f, 512.0f, 756.0f},
      // Strength 0, and a pivot of 0 or below with a strength strictly between -1 and 1
      // (a factor of zero by zero): the value as it is.
      {321.0f, 0.0f, 512.0f, 321.0f},
      {321.0f, 50.0f, 0.0f, 321.0f},
      {321.0f, -50.0f, 0.0f, 321.0f},
      {321.0f, 99.0f, -4.0f, 321.0f},
      {321.0f, -99.0f, -4.0f, 321.0f},
      {321.0f, 50.0f, kNaN, 321.0f},
      // A NaN strength is no strength of the table: 0.
      {321.0f, kNaN, 512.0f, 0.0f},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(lut.ContrastValue(k.x, k.strength, k.pivot), k.expect) << k.x << " " << k.strength << " " << k.pivot;
  }
  // The white point is read: strength 50 at pivot 512 on white 500 reaches it at 506.
  lut.SetWhite(500.0f);
  EXPECT_EQ(lut.ContrastValue(600.0f, 50.0f, 512.0f), 500.0f);
  EXPECT_EQ(lut.ContrastValue(300.0f, 50.0f, 512.0f), 88.0f);
}

TEST(LutToneTest, Gamma) {
  struct Case {
    float gamma;
    int entry;
    float expect;
  };
  const Case cases[] = {{20.0f, 512, 256.0f}, {20.0f, 1023, 1022.0009765625f}, {5.0f, 1, 32.0f},
                        {5.0f, 1023, 1023.0f}, {5.0f, 0, 0.0f}};
  for (const Case& k : cases) {
    StreamsLut lut;
    lut.ApplyGamma(&k.gamma);
    EXPECT_EQ(lut.Channel(k.entry % 3)[k.entry], k.expect) << k.gamma << " " << k.entry;
  }
  StreamsLut unchanged;
  const float ten = 10.0f;
  unchanged.ApplyGamma(&ten);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(unchanged.Channel(c)[i], static_cast<float>(i));
  }
  // Clamped to the white point.
  StreamsLut low;
  low.SetWhite(600.0f);
  low.ApplyGamma(&ten);
  EXPECT_EQ(low.Channel(0)[599], 599.0f);
  EXPECT_EQ(low.Channel(0)[800], 600.0f);
}

TEST(LutToneTest, BrightnessContrast) {
  StreamsLut same;
  const float none[2] = {0.0f, 0.0f};
  same.ApplyBrightnessContrast(none);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(same.Channel(1)[i], static_cast<float>(i));

  // Brightness 100 adds 0.004 of the white point: 4.092 at 1023, clamped at the top.
  StreamsLut brighter;
  const float up[2] = {100.0f, 0.0f};
  brighter.ApplyBrightnessContrast(up);
  for (int i = 0; i < 1024; ++i) {
    const float v = brighter.Channel(2)[i];
    if (i <= 1018) {
      ASSERT_NEAR(v - static_cast<float>(i), 4.092f, 1e-4f) << i;
    } else {
      ASSERT_EQ(v, 1023.0f) << i;
    }
  }

  // Contrast 5000 is strength 50 around the pivot 511.5: factor 2 from 255.75.
  StreamsLut steeper;
  const float contrast[2] = {0.0f, 5000.0f};
  steeper.ApplyBrightnessContrast(contrast);
  EXPECT_EQ(steeper.Channel(0)[200], 0.0f);
  EXPECT_EQ(steeper.Channel(0)[300], 88.5f);
  EXPECT_EQ(steeper.Channel(0)[800], 1023.0f);
  // A white point below 511.5 is the pivot.
  StreamsLut dim;
  dim.SetWhite(400.0f);
  dim.ApplyBrightnessContrast(contrast);
  EXPECT_EQ(dim.Channel(0)[300], 200.0f);  // (300 - 200) x 2
}

TEST(LutToneTest, LogLinearAtTheDefaults) {
  float p[24] = {};
  p[1] = 95.0f;
  p[2] = 685.0f;
  p[3] = 1.0f;
  p[4] = 0.6f;
  for (int c = 0; c < 3; ++c) {
    p[6 + 6 * c] = 95.0f;
    p[7 + 6 * c] = 685.0f;
    p[8 + 6 * c] = 1.0f;
    p[9 + 6 * c] = 0.6f;
  }
  StreamsLut linear;
  linear.ApplyLogLinear(p);
  for (int c = 0; c < 3; ++c) {
    const float* t = linear.Channel(c);
    EXPECT_NEAR(t[95], 0.0f, 0.01f);
    EXPECT_NEAR(t[300], 116.7f, 0.1f);
    EXPECT_EQ(t[685], 1023.0f);
    for (int i = 0; i < 95; ++i) ASSERT_EQ(t[i], 0.0f) << i;
    for (int i = 686; i < 1024; ++i) ASSERT_EQ(t[i], 1023.0f) << i;
  }
  p[0] = 1.0f;
  StreamsLut log;
  log.ApplyLogLinear(p);
  EXPECT_NEAR(log.Channel(0)[0], 95.0f, 0.01f);
  EXPECT_NEAR(log.Channel(1)[1023], 685.0f, 0.01f);
  // Log to linear and back: the codes between black and white come back.
  linear.ApplyLogLinear(p);
  for (int i = 100; i < 685; i += 7) ASSERT_NEAR(linear.Channel(2)[i], static_cast<float>(i), 0.05f) << i;
}

TEST(LutToneTest, RangeGammaAndOffsetsAtNeutral) {
  // Every V1 and V2 1, every V3 0: the table as it was, up to the weights' rounding.
  float gamma[80] = {};
  for (int q = 0; q < 4; ++q) {
    for (int at : {1, 2}) gamma[20 * q + at] = 1.0f;
    for (int k = 1; k <= 3; ++k) gamma[20 * q + 5 * k] = gamma[20 * q + 5 * k + 1] = 1.0f;
  }
  StreamsLut lut;
  lut.ApplyRangeGamma(gamma);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) ASSERT_NEAR(lut.Channel(c)[i], static_cast<float>(i), 1e-3f) << i;
  }
  // A red offset of 150 in range 0 acts as 100, before the other ranges add theirs.
  float over[80], full[80];
  std::copy(std::begin(gamma), std::end(gamma), over);
  std::copy(std::begin(gamma), std::end(gamma), full);
  over[7] = 150.0f;
  full[7] = 100.0f;
  over[20 + 7] = full[20 + 7] = -30.0f;
  StreamsLut a, b;
  a.ApplyRangeGamma(over);
  b.ApplyRangeGamma(full);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(a.Channel(0)[i], b.Channel(0)[i]) << i;
  EXPECT_EQ(a.Channel(0)[600], 1023.0f);  // +100 % of white, less highlights' 30 %, still past white
  EXPECT_EQ(a.Channel(1)[600], lut.Channel(1)[600]);

  // Offsets: every V1 and V2 0, every V3 0.5. The level's integer part is the entry or one
  // below it (three equal values weighted can sum just under the value), and the entry is that
  // whole number up to the weights' rounding.
  float offsets[80] = {};
  for (int q = 0; q < 4; ++q) {
    for (int k = 1; k <= 3; ++k) offsets[20 * q + 5 * k + 2] = 0.5f;
  }
  offsets[3] = 0.5f;
  for (int q = 1; q < 4; ++q) offsets[20 * q + 3] = 0.5f;
  StreamsLut o;
  o.ApplyRangeOffsets(offsets);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 1024; ++i) {
      const float v = o.Channel(c)[i];
      const float whole = std::round(v);
      ASSERT_TRUE(whole == static_cast<float>(i) || whole == static_cast<float>(i - 1)) << i << " " << v;
      ASSERT_NEAR(v, whole, 4e-6f * (whole + 1.0f)) << i;
    }
  }
  // An offset of 10 % of white in every range lifts each entry by about 102.
  offsets[1] = 10.0f;
  StreamsLut lifted;
  lifted.ApplyRangeOffsets(offsets);
  EXPECT_NEAR(lifted.Channel(0)[300], 402.0f, 1.0f);
}

// Random and pathological arguments, and entries written through the channel access, leave
// every entry and every export a number in range.
TEST(LutToneTest, AnyArgumentsKeepEntriesAndExportsInRange) {
  std::mt19937 random(20261219u);
  const float specials[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1.0f, -1.0f, 100.0f, -100.0f, 1e30f, -1e30f,
                            1e-40f, 10000.0f, -10000.0f, 0.5f, 1023.0f, 1024.0f, 1e9f};
  auto argument = [&]() -> float {
    const std::uint32_t pick = random();
    switch (pick % 4) {
      case 0: return specials[(pick >> 2) % std::size(specials)];
      case 1: {
        const std::uint32_t bits = random();  // any bit pattern, NaNs and infinities included
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      case 2: return static_cast<float>(static_cast<std::int32_t>(random() % 4001) - 2000) * 0.1f;
      default: return static_cast<float>(random() % 2048) - 512.0f;
    }
  };
  auto check = [](const StreamsLut& lut, int round, int op) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 1024; ++i) {
        ASSERT_TRUE(InRange(lut.Channel(c)[i])) << round << " op " << op << " " << c << " " << i << " "
                                                << lut.Channel(c)[i];
      }
    }
    std::int32_t a[3][1024], b[3][1024], d[3][256];
    std::int16_t s[3][1024];
    std::uint8_t e[3][256];
    std::vector<std::uint8_t> packed(6144 + 1);
    lut.ExportTables8(e[0], e[1], e[2]);
    lut.ExportTables256(d[0], d[1], d[2]);
    lut.ExportTables1024(a[0], a[1], a[2]);
    lut.ExportTables1024Short(s[0], s[1], s[2]);
    lut.ExportTables1024To8(b[0], b[1], b[2]);
    lut.ExportPackedTable(packed.data() + 1, 6144);
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 1024; ++i) {
        ASSERT_TRUE(a[c][i] >= 0 && a[c][i] <= 1023 && s[c][i] >= 0 && s[c][i] <= 1023 && b[c][i] >= 0 &&
                    b[c][i] <= 255);
      }
      for (int i = 0; i < 256; ++i) ASSERT_TRUE(d[c][i] >= 0 && d[c][i] <= 1023);
    }
    for (int j = 0; j < 1536; ++j) {
      ASSERT_EQ(packed[1 + 4 * j] & 0x3F, 0) << j;      // bits 0 to 5
      ASSERT_EQ(packed[1 + 4 * j + 2] & 0x3F, 0) << j;  // bits 16 to 21
    }
  };
  for (int round = 0; round < 60; ++round) {
    StreamsLut lut;
    lut.SetWhite(argument());
    lut.SetBlack(argument());
    for (int op = 0; op < 8; ++op) {
      // Spoil a few entries through the channel access first.
      for (int n = 0; n < 4; ++n) lut.Channel(static_cast<int>(random() % 3))[random() % 1024] = argument();
      float args[80];
      for (float& v : args) v = argument();
      switch ((round + op) % 6) {
        case 0: lut.ApplyBrightnessContrast(args); break;
        case 1: lut.ApplyLogLinear(args); break;
        case 2: lut.ApplyGamma(args); break;
        case 3: lut.ApplyRangeGamma(args); break;
        case 4: lut.ApplyRangeOffsets(args); break;
        default: {
          // Arguments near the neutral values, where the formulas do most of their work.
          float near[80];
          for (int i = 0; i < 80; ++i) near[i] = (i % 5 == 3 ? 0.5f : 1.0f) + static_cast<float>(random() % 200) * 0.01f - 1.0f;
          lut.ApplyRangeGamma(near);
          lut.ApplyRangeOffsets(near);
          break;
        }
      }
      check(lut, round, op);
      if (testing::Test::HasFatalFailure()) return;
    }
    // Exports straight after the channel access wrote NaN, infinities and values off the scale.
    for (int n = 0; n < 16; ++n) lut.Channel(static_cast<int>(random() % 3))[random() % 1024] = argument();
    std::int32_t codes[1024];
    lut.ExportTables1024(codes, nullptr, nullptr);
    for (std::int32_t v : codes) ASSERT_TRUE(v >= 0 && v <= 1023);
  }
}

// The power and logarithm curves store the same bytes in both builds: a digest over a sweep
// of their arguments (FNV-1a over every entry's bytes after each case). The expected value
// was established by tests/streams/tone_curve_model.py, an independent model of the curves
// in Python that emulates single precision by rounding each double result; both the Linux
// and the Windows build check it.
TEST(LutToneTest, PowerAndLogCurvesDigest) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](const StreamsLut& lut) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 1024; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &lut.Channel(c)[i], sizeof bits);
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
      }
    }
  };
  for (float white : {1023.0f, 940.0f}) {
    for (int n = 1; n <= 80; ++n) {
      StreamsLut lut;
      lut.SetWhite(white);
      const float gamma = 0.5f * static_cast<float>(n);
      lut.ApplyGamma(&gamma);
      mix(lut);
    }
  }
  for (float direction : {0.0f, 1.0f}) {
    for (float black : {0.0f, 95.0f, 180.0f}) {
      for (float white_code : {685.0f, 900.0f}) {
        for (float exponent : {0.5f, 1.0f, 2.5f}) {
          for (float gamma : {0.3f, 0.6f, 1.5f}) {
            float p[24] = {direction, black, white_code, exponent, gamma};
            for (int c = 0; c < 3; ++c) {
              const auto f = static_cast<float>(c);
              p[6 + 6 * c] = 95.0f + 5.0f * f;
              p[7 + 6 * c] = 685.0f - 7.0f * f;
              p[8 + 6 * c] = 1.0f + 0.25f * f;
              p[9 + 6 * c] = 0.6f + 0.05f * f;
            }
            StreamsLut lut;
            lut.ApplyLogLinear(p);
            mix(lut);
          }
        }
      }
    }
  }
  for (float gamma : {0.5f, 1.8f, 2.6f}) {
    for (float gain : {0.8f, 1.3f}) {
      for (float offset : {-10.0f, 0.0f, 12.0f}) {
        float r[80] = {};
        r[1] = gamma;
        r[2] = gain;
        r[3] = offset;
        for (int k = 1; k <= 3; ++k) {
          const auto f = static_cast<float>(k);
          r[5 * k] = 1.0f + 0.05f * f;
          r[5 * k + 1] = 1.0f;
          r[5 * k + 2] = f;
        }
        for (int q = 1; q <= 3; ++q) {
          const auto f = static_cast<float>(q);
          r[20 * q + 1] = 1.0f + 0.1f * f;
          r[20 * q + 2] = 1.0f - 0.05f * f;
          r[20 * q + 3] = 2.0f * f;
          for (int k = 1; k <= 3; ++k) r[20 * q + 5 * k] = r[20 * q + 5 * k + 1] = 1.0f;
        }
        StreamsLut lut;
        lut.ApplyRangeGamma(r);
        mix(lut);
      }
    }
  }
  EXPECT_EQ(hash, 0xB8422E265509C65Full);
}
