#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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
