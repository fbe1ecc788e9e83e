#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "streams/ColourTables.h"
#include "streams/StreamsDataBuffer.h"
#include "streams/LineKernels.h"
#include "streams/StreamsDataVideoImage.h"
#include "streams/StreamsImageConv.h"
#include "tests/streams/AcceleratorFixture.h"
#include "tests/streams/Bt601Model.h"
#include "tests/streams/LogSink.h"

namespace {

namespace P = StreamsVideoImageParam;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t F(const char (&text)[5]) { return FourccCode(text); }

struct Choice {
  FrameConverter frame = nullptr;
  ShuffleConverter shuffle = nullptr;
  std::int32_t map[4] = {-1, -1, -1, -1};
  std::int32_t kind = -1;
  bool found = false;
};

Choice Choose(std::uint32_t to, std::uint32_t from) {
  Choice c;
  c.found = FindConverter(StreamsFourcc(to), StreamsFourcc(from), &c.frame, &c.shuffle, c.map, &c.kind);
  return c;
}

std::uint8_t* Pixels(StreamsDataVideoImage& image) {
  std::int64_t p = 0;
  image.GetParam(P::DataPointer, &p);
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(p));
}

std::int64_t Get(StreamsDataVideoImage& image, std::int32_t id) {
  std::int64_t v = 0;
  image.GetParam(id, &v);
  return v;
}

// A v210 image whose 10-bit value f of row y is Value(f, y).
int Value(std::int64_t f, std::int64_t y) { return static_cast<int>((f * 37 + y * 101 + (f >> 3)) % 1024); }

void MakeV210(StreamsDataVideoImage& image, std::int32_t width, std::int32_t height) {
  const std::int32_t row_bytes = static_cast<std::int32_t>(StreamsImageConv::LineBytes(StreamsFourcc(F("v210")), width));
  image.SetParam(P::Fourcc, F("v210"));
  image.SetParam(P::Width, width);
  image.SetParam(P::Height, height);
  image.SetParam(P::RowBytes, row_bytes);
  ASSERT_EQ(image.SetParam(P::DataSize, std::int64_t{row_bytes} * height), StreamsStatus::Ok);
  std::uint8_t* p = Pixels(image);
  std::memset(p, 0, static_cast<std::size_t>(row_bytes) * height);
  for (std::int64_t y = 0; y < height; ++y) {
    std::uint8_t* row = p + y * row_bytes;
    for (std::int64_t f = 0; f < 2 * std::int64_t{width}; ++f) {
      std::uint32_t word;
      std::memcpy(&word, row + 4 * (f / 3), 4);
      word |= static_cast<std::uint32_t>(Value(f, y)) << (10 * (f % 3));
      std::memcpy(row + 4 * (f / 3), &word, 4);
    }
  }
}

// The RGBA pixel x of row y, from the model: top 8 bits, BT.601 single precision.
void ExpectedRGBA(std::int64_t x, std::int64_t y, std::int32_t width, std::uint8_t out[4]) {
  const std::int64_t pair = x & ~std::int64_t{1};
  const int cb = Value(2 * pair, y) >> 2;
  const int luma = Value(2 * x + 1, y) >> 2;
  const bool lone = (width % 2 != 0) && x == width - 1;
  const int cr = lone ? 128 : Value(2 * pair + 2, y) >> 2;
  std::uint8_t bgra[4];
  PixelBGRA(luma, cb, cr, bgra);
  out[0] = bgra[2];
  out[1] = bgra[1];
  out[2] = bgra[0];
  out[3] = bgra[3];
}

// FNV-1a of a byte block.
std::uint64_t Digest(const void* data, std::size_t bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

}  // namespace

TEST(ImageConverterTest, ConverterTableInvariants) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> keys;
  for (const StreamsConverterRow& row : StreamsConverterTable) {
    EXPECT_TRUE(keys.insert({row.source, row.destination}).second) << std::hex << row.source << " " << row.destination;
    EXPECT_NE(row.source, row.destination);
    EXPECT_EQ(StreamsFourcc(row.source).GetCanonicalFourcc(), row.source);
    EXPECT_EQ(StreamsFourcc(row.destination).GetCanonicalFourcc(), row.destination);
    EXPECT_NE(row.converter, nullptr);
  }
  EXPECT_EQ(keys.size(), 58u);
}

TEST(ImageConverterTest, ConverterChoice) {
  const Choice copy = Choose(F("bgrA"), F("BGRA"));
  EXPECT_TRUE(copy.found);
  EXPECT_EQ(copy.frame, ConvertFrame_Copy);
  EXPECT_EQ(copy.kind, -1);

  const Choice shuffle = Choose(F("RGBA"), F("BGRA"));
  ASSERT_TRUE(shuffle.found);
  EXPECT_EQ(shuffle.frame, nullptr);
  EXPECT_EQ(shuffle.shuffle, ConvertFrame_RGB8Shuffle);
  EXPECT_EQ(shuffle.kind, 5);
  EXPECT_EQ(std::vector<std::int32_t>(shuffle.map, shuffle.map + 4), (std::vector<std::int32_t>{2, 1, 0, 3}));

  const Choice rgb = Choose(F("BGRA"), F("rgb "));
  ASSERT_TRUE(rgb.found);
  EXPECT_EQ(rgb.kind, 2);
  EXPECT_EQ(std::vector<std::int32_t>(rgb.map, rgb.map + 4), (std::vector<std::int32_t>{2, 1, 0, 4}));

  EXPECT_EQ(Choose(F("BGRA"), F("v210")).frame, ConvertFrame_v210_BGRA);
  EXPECT_EQ(Choose(F("RGBA"), F("24BG")).kind, 2);
  EXPECT_EQ(Choose(F("24BG"), F("ARGB")).kind, 3);
  EXPECT_FALSE(Choose(F("RGBA"), F("v210")).found);
  EXPECT_FALSE(Choose(F("RGBA"), F("b48r")).found);
  EXPECT_FALSE(Choose(F("BGRA"), F("TEXT")).found);
  EXPECT_FALSE(Choose(F("b48r"), F("v210")).found);
}

TEST(ImageConverterTest, ConvertPixelsRoutes) {
  StreamsImageConv conv;
  Bytes src(64, 1), dst(64, 0);
  // TEXT as a source: nothing converts it.
  EXPECT_EQ(conv.ConvertPixels(dst.data(), 16, StreamsFourcc(F("BGRA")), src.data(), 4, StreamsFourcc(F("TEXT")), 4, 4),
            StreamsStatus::NotSupported);
  EXPECT_EQ(conv.ConvertPixels(nullptr, 16, StreamsFourcc(F("RGBA")), src.data(), 16, StreamsFourcc(F("BGRA")), 4, 1),
            StreamsStatus::SizeLimit);
  // b48r to RGBA goes through BGRA: high bytes, then R and B exchanged.
  const std::vector<std::uint16_t> b48r = {0x1100, 0x2200, 0x3300};
  Bytes rgba(4);
  EXPECT_EQ(conv.ConvertPixels(rgba.data(), 4, StreamsFourcc(F("RGBA")), b48r.data(), 6, StreamsFourcc(F("b48r")), 1, 1),
            StreamsStatus::Ok);
  EXPECT_EQ(rgba, (Bytes{0x11, 0x22, 0x33, 255}));
  // YV12 pairs need the accelerator: without it the node answers 3 and writes nothing.
  EXPECT_EQ(conv.ConvertPixels(dst.data(), 16, StreamsFourcc(F("RGBA")), src.data(), 8, StreamsFourcc(F("YV12")), 4, 4),
            StreamsStatus::NotSupported);
  EXPECT_EQ(conv.ConvertPixels(dst.data(), 8, StreamsFourcc(F("2vuy")), src.data(), 8, StreamsFourcc(F("YV12")), 4, 4),
            StreamsStatus::NotSupported);
  EXPECT_EQ(dst, Bytes(64, 0));
}

// v210 frames to RGBA at the widths that matter, against the model, into a destination of
// exactly rows x row bytes (ASan sees any byte past it).
TEST(ImageConverterTest, V210ToRGBAGoldenFrames) {
  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  for (std::int32_t width : {6, 7, 1279, 1280, 1920, 2048, 4096}) {
    const std::int32_t height = width == 1920 ? 1080 : 3;
    StreamsDataVideoImage image;
    MakeV210(image, width, height);
    const std::int64_t row_bytes = Get(image, P::RowBytes);
    Bytes out(static_cast<std::size_t>(4) * width * height);
    ASSERT_EQ(conv.ConvertPixels(out.data(), 4 * width, StreamsFourcc(F("RGBA")), Pixels(image),
                                 static_cast<std::int32_t>(row_bytes), StreamsFourcc(F("v210")), width, height),
              StreamsStatus::Ok);
    for (std::int64_t y = 0; y < height; ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        std::uint8_t expect[4];
        ExpectedRGBA(x, y, width, expect);
        ASSERT_EQ(std::memcmp(&out[static_cast<std::size_t>(4 * (y * width + x))], expect, 4), 0)
            << "width " << width << " x " << x << " y " << y;
      }
    }
    // Through the node's Convert the destination gets the same bytes.
    StreamsDataVideoImage rgba;
    rgba.SetParam(P::Fourcc, F("RGBA"));
    ASSERT_EQ(conv.Convert(&image, &rgba), StreamsStatus::Ok);
    EXPECT_EQ(Get(rgba, P::RowBytes), 4 * width);
    EXPECT_EQ(Get(rgba, P::Width), width);
    EXPECT_EQ(Get(rgba, P::Height), height);
    EXPECT_EQ(std::memcmp(Pixels(rgba), out.data(), out.size()), 0) << width;
  }
}

TEST(ImageConverterTest, LiveRoadCheckPoints) {
  // Pixels 0 to 3: Y 940, 940, 64, 64 with neutral chroma.
  StreamsDataVideoImage image;
  image.SetParam(P::Fourcc, F("v210"));
  image.SetParam(P::Width, 6);
  image.SetParam(P::Height, 1);
  image.SetParam(P::RowBytes, 16);
  image.SetParam(P::DataSize, 16);
  const std::uint32_t words[4] = {512u | 940u << 10 | 512u << 20, 940u | 512u << 10 | 64u << 20,
                                  512u | 64u << 10 | 512u << 20, 64u | 512u << 10 | 64u << 20};
  std::memcpy(Pixels(image), words, 16);
  StreamsImageConv conv;
  conv.Open();
  StreamsDataVideoImage rgba;
  rgba.SetParam(P::Fourcc, F("RGBA"));
  ASSERT_EQ(conv.Convert(&image, &rgba), StreamsStatus::Ok);
  const Bytes expect = {254, 254, 254, 255, 254, 254, 254, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(Bytes(Pixels(rgba), Pixels(rgba) + 24), expect);
  conv.Close();
}

TEST(ImageConverterTest, ConvertRefusesShortImages) {
  StreamsImageConv conv;
  StreamsDataVideoImage src, dst;
  MakeV210(src, 1920, 4);
  dst.SetParam(P::Fourcc, F("RGBA"));
  // Data size below rows x row bytes.
  src.SetParam(P::Height, 5);
  EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::SizeLimit);
  EXPECT_EQ(Get(dst, P::DataSize), 0);
  EXPECT_EQ(Get(dst, P::Width), 0);
  // Row bytes below the format's for the width.
  src.SetParam(P::Height, 4);
  src.SetParam(P::RowBytes, 5119);
  EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::SizeLimit);
  // A v210 width whose partial group the catalogue's row bytes cut short (1283: 3421 bytes,
  // its pixels' words need 3424) is the format's own row, so it converts (see
  // ShortV210RowsReadOnlyTheirBytes); one byte less is refused.
  src.SetParam(P::Width, 1283);
  ASSERT_EQ(StreamsFourcc(F("v210")).GetRowBytes(1283), 3421);
  src.SetParam(P::RowBytes, 3420);
  EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::SizeLimit);
  src.SetParam(P::RowBytes, 3421);
  EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  src.SetParam(P::RowBytes, 3424);
  EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  // A destination too large for an image: refused, and its old buffer left as it was.
  StreamsDataVideoImage big, floats;
  MakeV210(big, 4096, 4100);
  floats.SetParam(P::Fourcc, F("BGRF"));
  ASSERT_EQ(floats.SetParam(P::DataSize, 64), StreamsStatus::Ok);
  std::memset(Pixels(floats), 0x77, 64);
  EXPECT_EQ(conv.Convert(&big, &floats), StreamsStatus::SizeLimit);
  EXPECT_EQ(Bytes(Pixels(floats), Pixels(floats) + 64), Bytes(64, 0x77));
  // Objects that are not video images.
  StreamsImageConv other;
  EXPECT_EQ(conv.Convert(nullptr, &dst), StreamsStatus::NotSupported);
  EXPECT_EQ(conv.Convert(&src, nullptr), StreamsStatus::NotSupported);
  EXPECT_EQ(conv.Convert(&other, &dst), StreamsStatus::NotSupported);
  EXPECT_EQ(conv.Process(&src, &other), StreamsStatus::NotSupported);
}

// Everything of a destination image that Convert may set, to tell whether it was touched.
struct ImageState {
  std::int64_t row_bytes, width, height, flip, timecode, data_size;
  Bytes pixels;
  bool operator==(const ImageState&) const = default;
};

ImageState StateOf(StreamsDataVideoImage& image) {
  const std::int64_t size = Get(image, P::DataSize);
  const std::uint8_t* p = Pixels(image);
  return {Get(image, P::RowBytes), Get(image, P::Width),    Get(image, P::Height),
          Get(image, P::Flip),     Get(image, P::Timecode), size,
          p != nullptr ? Bytes(p, p + size) : Bytes()};
}

// A destination that already describes an image of its own.
void MakeUsedDestination(StreamsDataVideoImage& image, std::uint32_t fourcc) {
  image.SetParam(P::Fourcc, fourcc);
  image.SetParam(P::Width, 3);
  image.SetParam(P::Height, 5);
  image.SetParam(P::RowBytes, 12);
  image.SetParam(P::Flip, 1);
  image.SetParam(P::Timecode, 0x1234);
  ASSERT_EQ(image.SetParam(P::DataSize, 60), StreamsStatus::Ok);
  std::memset(Pixels(image), 0x5A, 60);
}

// A source image of that geometry over a buffer of `size` bytes of 0x33.
void MakeSource(StreamsDataVideoImage& image, std::uint32_t fourcc, std::int64_t width, std::int64_t height,
                std::int64_t row_bytes, std::int64_t size) {
  image.SetParam(P::Fourcc, fourcc);
  image.SetParam(P::Width, width);
  image.SetParam(P::Height, height);
  image.SetParam(P::RowBytes, row_bytes);
  image.SetParam(P::Timecode, 0x9999);
  ASSERT_EQ(image.SetParam(P::DataSize, size), StreamsStatus::Ok);
  if (size > 0) std::memset(Pixels(image), 0x33, static_cast<std::size_t>(size));
}

// A pair the node cannot convert answers 3 and leaves the destination's parameters and
// pixels as they were.
TEST(ImageConverterTest, RefusedPairLeavesTheDestination) {
  struct Case {
    std::uint32_t from, to;
    std::int32_t width, height, row_bytes;
  };
  const Case cases[] = {
      {F("TEXT"), F("RGBA"), 4, 2, 4},    // nothing reads TEXT
      {F("YV12"), F("RGBA"), 4, 4, 8},    // 4:2:0 needs the accelerator, through BGRA
      {F("YV12"), F("2vuy"), 4, 4, 8},    // the same, directly
      {F("RGBA"), F("YV12"), 4, 4, 16},   // and the other way, through 2vuy
      {F("sowt"), F("BGRA"), 4, 1, 8},    // audio
      {F("BGRA"), F("zzzz"), 2, 2, 8},    // a code the catalogue does not know
  };
  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  conv.Open();
  for (const Case& c : cases) {
    StreamsDataVideoImage src, dst;
    MakeSource(src, c.from, c.width, c.height, c.row_bytes, std::int64_t{c.row_bytes} * c.height);
    MakeUsedDestination(dst, c.to);
    const ImageState before = StateOf(dst);
    EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::NotSupported) << std::hex << c.from << " " << c.to;
    EXPECT_TRUE(StateOf(dst) == before) << std::hex << c.from << " " << c.to;
  }
  conv.Close();
}

// Geometries whose rows the catalogue cannot describe (past 2^31 bytes it answers 0 row
// bytes), sources too short in 64-bit terms, and destinations or padded copies past the
// image limit: 4 at once, before a byte of the source is read (the sources are a few bytes,
// so AddressSanitizer sees any read past them) and with the destination as it was.
TEST(ImageConverterTest, MalformedGeometryIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::uint32_t from, to;
    std::int64_t width, height, row_bytes, size;
  };
  constexpr std::int64_t k2G = std::int64_t{1} << 31;
  const Case cases[] = {
      {"FRGB row of 2^31 bytes", F("FRGB"), F("TEXT"), k2G / 16, 1, 16, 16},
      {"BGRF row of 2^31 bytes", F("BGRF"), F("TEXT"), k2G / 16, 1, 16, 16},
      {"A64B row of 2^31 bytes", F("A64B"), F("TEXT"), k2G / 8, 1, 16, 16},
      {"B64A row of 2^31 bytes", F("B64A"), F("TEXT"), k2G / 8, 1, 16, 16},
      {"FRGB to 2vuy", F("FRGB"), F("2vuy"), k2G / 16, 1, 16, 16},
      {"FRGB past 2^31 bytes", F("FRGB"), F("BGRA"), k2G / 16 + 1000, 1, 16, 16},
      {"v210 of 805,306,368", F("v210"), F("RGBA"), 805306368, 1, 16, 16},
      {"v210 of 2^31 - 1", F("v210"), F("RGBA"), INT32_MAX, 1, 16, 16},
      {"v210 just describable", F("v210"), F("RGBA"), 805306367, 1, 16, 16},
      {"v210 cut rows, huge width", F("v210"), F("2vuy"), 805306366, 1, 2147483640, 16},
      {"BGRA row too short", F("BGRA"), F("RGBA"), 1000, 1, 3999, 4000},
      {"row bytes x height past 2^31", F("BGRA"), F("RGBA"), 4, 0x40000001, 4, 16},
      {"row bytes x height wraps 32 bits", F("BGRA"), F("RGBA"), 1, 0x40000000, 4, 16},
      {"negative row bytes", F("BGRA"), F("RGBA"), 4, 1, -16, 16},
      {"destination row past 2^31 bytes", F("BGRA"), F("FRGB"), k2G / 16, 0, k2G / 4 - 4, 0},
      {"destination past the image limit", F("2vuy"), F("FRGB"), 4096, 4097, 8192, 8192 * 4097},
  };
  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  conv.Open();
  for (const Case& c : cases) {
    StreamsDataVideoImage src, dst;
    MakeSource(src, c.from, c.width, c.height, c.row_bytes, c.size);
    MakeUsedDestination(dst, c.to);
    const ImageState before = StateOf(dst);
    EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::SizeLimit) << c.what;
    EXPECT_TRUE(StateOf(dst) == before) << c.what;
  }
  conv.Close();
}

// The zero-padded copy of cut v210 rows is held to the image limit like the destination,
// which is checked first: 1 x 67,108,865 has rows of 2 bytes and copies of 4, too many for
// an RGBA destination, and for the copy when the destination (TEXT) would fit.
TEST(ImageConverterTest, ImageLimitHoldsForDestinationAndPaddedCopy) {
  namespace Limit = StreamsVideoImageParam;
  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  conv.Open();
  const std::int64_t rows = Limit::kMaxDataSize / 4 + 1;
  StreamsDataVideoImage src;
  MakeSource(src, F("v210"), 1, rows, 2, 2 * rows);
  for (const std::uint32_t to : {F("RGBA"), F("TEXT")}) {
    StreamsDataVideoImage dst;
    MakeUsedDestination(dst, to);
    const ImageState before = StateOf(dst);
    EXPECT_EQ(conv.Convert(&src, &dst), StreamsStatus::SizeLimit) << std::hex << to;
    EXPECT_TRUE(StateOf(dst) == before) << std::hex << to;
  }
  conv.Close();
}

// Rows of the catalogue's length that end inside a word (the 1 x 1 image of an undetected
// format: 2 bytes; 1283 pixels: 3421 bytes) convert as if the missing bytes were zero.
TEST(ImageConverterTest, ShortV210RowsReadOnlyTheirBytes) {
  for (const std::int32_t width : {1, 1283}) {
    const std::int32_t short_bytes = StreamsFourcc(F("v210")).GetRowBytes(width);
    const std::int32_t whole_bytes = static_cast<std::int32_t>(V210LineBytes(width));
    ASSERT_LT(short_bytes, whole_bytes) << width;
    constexpr std::int32_t kHeight = 3;
    StreamsDataVideoImage whole;
    MakeV210(whole, width, kHeight);
    ASSERT_EQ(Get(whole, P::RowBytes), whole_bytes);
    // The same rows cut to the catalogue's length, packed at that stride; the whole-word
    // image gets zeros where the cut rows have no bytes.
    StreamsDataVideoImage cut;
    cut.SetParam(P::Fourcc, F("v210"));
    cut.SetParam(P::Width, width);
    cut.SetParam(P::Height, kHeight);
    cut.SetParam(P::RowBytes, short_bytes);
    ASSERT_EQ(cut.SetParam(P::DataSize, std::int64_t{short_bytes} * kHeight), StreamsStatus::Ok);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      std::uint8_t* row = Pixels(whole) + std::int64_t{y} * whole_bytes;
      std::memset(row + short_bytes, 0, static_cast<std::size_t>(whole_bytes - short_bytes));
      std::memcpy(Pixels(cut) + std::int64_t{y} * short_bytes, row, static_cast<std::size_t>(short_bytes));
    }
    StreamsImageConv conv;
    conv.Open();
    StreamsDataVideoImage from_whole, from_cut;
    from_whole.SetParam(P::Fourcc, F("RGBA"));
    from_cut.SetParam(P::Fourcc, F("RGBA"));
    ASSERT_EQ(conv.Convert(&whole, &from_whole), StreamsStatus::Ok);
    ASSERT_EQ(conv.Convert(&cut, &from_cut), StreamsStatus::Ok) << width;
    const std::size_t bytes = static_cast<std::size_t>(4) * width * kHeight;
    ASSERT_EQ(Get(from_cut, P::DataSize), static_cast<std::int64_t>(bytes));
    EXPECT_EQ(std::memcmp(Pixels(from_cut), Pixels(from_whole), bytes), 0) << width;
    for (std::size_t i = 3; i < bytes; i += 4) ASSERT_EQ(Pixels(from_cut)[i], 255) << width;
    conv.Close();
  }
}

TEST(ImageConverterTest, OpenWithoutLibrary) {
  Planter none;
  StreamsImageConv conv;
  EXPECT_EQ(conv.Open(), StreamsStatus::LibraryLoadFailed);
  EXPECT_EQ(conv.Accelerator(), nullptr);
  EXPECT_EQ(&GetColourTables(), &GetColourTables());
  EXPECT_EQ(GetColourTables().luma_compress.table8[128], 125);
  EXPECT_EQ(conv.Close(), StreamsStatus::Ok);
  conv.SetUseAccelerator(false);
  EXPECT_EQ(conv.Open(), StreamsStatus::Ok);
  // BuildRangeLut gives the tables' own values.
  std::uint8_t table8[256];
  std::int32_t t1024[1024], t1024to8[1024], t256[256];
  conv.BuildRangeLut(false, 64.0f, 960.0f, table8, t1024, t1024to8, t256);
  EXPECT_EQ(std::memcmp(table8, GetColourTables().chroma_expand.table8.data(), 256), 0);
  EXPECT_EQ(t1024[64], 0);
  EXPECT_EQ(t1024to8[1023], 255);
  EXPECT_EQ(t256[255], 1023);
  conv.BuildRangeLut(true, 64.0f, 940.0f, nullptr, nullptr, nullptr, nullptr);
}

TEST(ImageConverterTest, AcceleratorServesTheLiveRoad) {
  Planter planter;
  planter.Plant("full", "streamsipp_64.dll");
  StreamsImageConv conv;
  ASSERT_EQ(conv.Open(), StreamsStatus::Ok);
  ASSERT_NE(conv.Accelerator(), nullptr);
  FakeRecord record(conv.Accelerator()->Module());
  ASSERT_TRUE(record.Ok());
  record.reset(0);
  StreamsDataVideoImage src, dst;
  MakeV210(src, 12, 2);
  dst.SetParam(P::Fourcc, F("RGBA"));
  ASSERT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  EXPECT_EQ(record.calls(kIppCbYCr422ToBGR_8u_C2C4R), 1);
  EXPECT_EQ(Bytes(Pixels(dst), Pixels(dst) + 96), Bytes(96, 0x42));
  // With the accelerator the 4:2:0 pairs convert.
  Bytes yv12(64, 9), uyvy(64, 0);
  EXPECT_EQ(conv.ConvertPixels(uyvy.data(), 8, StreamsFourcc(F("2vuy")), yv12.data(), 4, StreamsFourcc(F("YV12")), 4, 4),
            StreamsStatus::Ok);
  EXPECT_EQ(record.calls(kIppYCrCb420ToCbYCr422_8u_P3C2R), 1);
  // Failing calls: the own path, the same bytes as without the library.
  record.reset(1);
  ASSERT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  StreamsImageConv plain;
  plain.SetUseAccelerator(false);
  StreamsDataVideoImage expect;
  expect.SetParam(P::Fourcc, F("RGBA"));
  ASSERT_EQ(plain.Convert(&src, &expect), StreamsStatus::Ok);
  EXPECT_EQ(Bytes(Pixels(dst), Pixels(dst) + 96), Bytes(Pixels(expect), Pixels(expect) + 96));
  EXPECT_EQ(conv.Close(), StreamsStatus::Ok);
  EXPECT_EQ(conv.Accelerator(), nullptr);
}

TEST(ImageConverterTest, PerformanceLogNamesBothFormats) {
  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  LogSink sink;
  conv.SetLink(&sink, 0);
  StreamsDataVideoImage src, dst;
  MakeV210(src, 6, 1);
  dst.SetParam(P::Fourcc, F("RGBA"));
  ASSERT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  EXPECT_TRUE(sink.lines.empty());
  conv.SetPerformanceLogging(true);
  ASSERT_EQ(conv.Convert(&src, &dst), StreamsStatus::Ok);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("Do Performance:[src: v210] [tgt: RGBA] "), std::string::npos) << sink.lines[0];
  EXPECT_NE(sink.lines[0].find("[StreamsDataVideoImage]"), std::string::npos) << sink.lines[0];
  // A code of 32 or less is written as its number.
  StreamsDataVideoImage rgb;
  rgb.SetParam(P::Fourcc, 24);
  rgb.SetParam(P::Width, 2);
  rgb.SetParam(P::Height, 1);
  rgb.SetParam(P::RowBytes, 6);
  rgb.SetParam(P::DataSize, 6);
  ASSERT_EQ(conv.Convert(&rgb, &dst), StreamsStatus::Ok);
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_NE(sink.lines[1].find("[src: 24] [tgt: RGBA] "), std::string::npos) << sink.lines[1];
  conv.ClearLink(0);
}

namespace {

// The studio-range coefficients of each standard for 8-bit RGB (112/255 = 0.43921569): Y, Cb
// and Cr from R, G, B.
constexpr float kY601[3] = {0.25678819f, 0.50412941f, 0.097905897f};
constexpr float kCb601[3] = {-0.1482235f, -0.2909922f, 0.43921569f};
constexpr float kCr601[3] = {0.43921569f, -0.3677882f, -0.071427502f};
constexpr float kY709[3] = {0.18258432f, 0.61423135f, 0.062007841f};
constexpr float kCb709[3] = {-0.10064314f, -0.33857256f, 0.43921569f};
constexpr float kCr709[3] = {0.43921569f, -0.39894119f, -0.040274508f};

// The colour tables written out from their definitions, apart from the code that builds them:
// a 10-bit identity table through the range compress or expand of black and white, sampled
// to 8 bits and to its integer forms; the products i x k clamped to -255 to 255 and truncated;
// the BT.601 float tables.
void ModelRange(bool compress, float black, float white, RangeTables& t) {
  float lut[1024];
  for (int i = 0; i < 1024; ++i) {
    const float v = static_cast<float>(i);
    if (compress) {
      const float f = (white - black + 1.0f) * 0.0009765625f * v + black;
      lut[i] = (f > black ? f : black) > white ? white : (f < black ? black : f);
    } else {
      const float span = white - black == 0.0f ? 1.0f : white - black;
      const float e = (v - black) * (1024.0f / span);
      lut[i] = e < 0.0f ? 0.0f : (e > 1023.0f ? 1023.0f : e);
    }
  }
  for (int i = 0; i < 256; ++i) {
    const int j = static_cast<int>(static_cast<float>(i) * 1023.0f / 255.0f);
    t.table8[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<int>((lut[j] + 0.5f) * 0.25f));
    t.table256[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(lut[j] + 0.5f);
  }
  for (int i = 0; i < 1024; ++i) {
    t.table1024[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(lut[i]);
    t.table1024To8[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(lut[i]) >> 2;
  }
}

void ModelProducts(const float y[3], const float cb[3], const float cr[3], ProductTables& t) {
  std::array<std::int32_t, 256>* tables[9] = {&t.y_r, &t.y_g, &t.y_b, &t.cb_r, &t.cb_g, &t.cb_b, &t.cr_r, &t.cr_g, &t.cr_b};
  const float k[9] = {y[0], y[1], y[2], cb[0], cb[1], cb[2], cr[0], cr[1], cr[2]};
  for (int n = 0; n < 9; ++n) {
    for (int i = 0; i < 256; ++i) {
      const float v = static_cast<float>(i) * k[n];
      (*tables[n])[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v < -255.0f ? -255.0f : (v > 255.0f ? 255.0f : v));
    }
  }
}

std::unique_ptr<ColourTables> ModelColourTables() {
  auto t = std::make_unique<ColourTables>();
  ModelRange(true, 64.0f, 940.0f, t->luma_compress);
  ModelRange(false, 64.0f, 940.0f, t->luma_expand);
  ModelRange(true, 64.0f, 960.0f, t->chroma_compress);
  ModelRange(false, 64.0f, 960.0f, t->chroma_expand);
  for (std::size_t i = 0; i < 256; ++i) {
    t->chroma_expand_signed[i] = static_cast<std::uint8_t>(t->chroma_expand.table8[i] + 128);
    t->chroma_compress_signed[i] = t->chroma_compress.table8[i ^ 0x80];
  }
  ModelProducts(kY601, kCb601, kCr601, t->bt601);
  ModelProducts(kY709, kCb709, kCr709, t->bt709);
  for (std::size_t i = 0; i < 256; ++i) {
    const float f = static_cast<float>(i);
    t->bt601_luma[i] = (f - 16.0f) * 1.164f;
    t->bt601_cr_to_r[i] = (f - 128.0f) * 1.596f;
    t->bt601_cr_to_g[i] = (f - 128.0f) * 0.813f;
    t->bt601_cb_to_g[i] = (f - 128.0f) * 0.39f;
    t->bt601_cb_to_b[i] = (f - 128.0f) * 2.017f;
  }
  return t;
}

// RGB to 2vuy in studio levels, in double precision: Y = 16 + Y-row x RGB, Cb and Cr = 128
// + their rows x RGB of the pair's first pixel, each rounded to the nearest integer and held
// to 0 to 255.
Bytes ModelBGRATo2vuy(const Bytes& bgra, std::int32_t width, const float y[3], const float cb[3], const float cr[3]) {
  auto dot = [&](const float k[3], std::int64_t x) {
    const std::uint8_t* p = &bgra[static_cast<std::size_t>(4 * x)];
    return double{k[0]} * p[2] + double{k[1]} * p[1] + double{k[2]} * p[0];
  };
  auto to8 = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
  Bytes out(2 * static_cast<std::size_t>(width));
  for (std::int64_t x = 0; x < width; ++x) {
    const std::int64_t first = x & ~std::int64_t{1};
    out[static_cast<std::size_t>(2 * x)] = to8(128.0 + dot(x % 2 == 0 ? cb : cr, first));
    out[static_cast<std::size_t>(2 * x + 1)] = to8(16.0 + dot(y, x));
  }
  return out;
}

}  // namespace

// The bytes both builds must give: the colour tables, a 1920 x 1080 frame of the live road and
// the RGB to 4:2:2 kernels of both standards on its first row. Each digest pins bytes that an
// independent model established first, in this test: the tables against ModelColourTables,
// the frame against the BT.601 model pixel by pixel (ExpectedRGBA), the 4:2:2 rows against
// ModelBGRATo2vuy. The digests then guard what the models, being compiled with the code, cannot:
// that the Linux and the Windows build give the same bytes.
TEST(ImageConverterTest, OutputBytesAreFixed) {
  const ColourTables& tables = GetColourTables();
  const std::unique_ptr<ColourTables> model = ModelColourTables();
  const std::pair<const char*, std::pair<const void*, const void*>> fields[] = {
      {"luma_compress", {&tables.luma_compress, &model->luma_compress}},
      {"luma_expand", {&tables.luma_expand, &model->luma_expand}},
      {"chroma_compress", {&tables.chroma_compress, &model->chroma_compress}},
      {"chroma_expand", {&tables.chroma_expand, &model->chroma_expand}},
  };
  for (const auto& [name, pair] : fields) EXPECT_EQ(std::memcmp(pair.first, pair.second, sizeof(RangeTables)), 0) << name;
  EXPECT_EQ(tables.chroma_expand_signed, model->chroma_expand_signed);
  EXPECT_EQ(tables.chroma_compress_signed, model->chroma_compress_signed);
  EXPECT_EQ(std::memcmp(&tables.bt601, &model->bt601, sizeof(ProductTables)), 0);
  EXPECT_EQ(std::memcmp(&tables.bt709, &model->bt709, sizeof(ProductTables)), 0);
  EXPECT_EQ(tables.bt601_luma, model->bt601_luma);
  EXPECT_EQ(tables.bt601_cr_to_r, model->bt601_cr_to_r);
  EXPECT_EQ(tables.bt601_cr_to_g, model->bt601_cr_to_g);
  EXPECT_EQ(tables.bt601_cb_to_g, model->bt601_cb_to_g);
  EXPECT_EQ(tables.bt601_cb_to_b, model->bt601_cb_to_b);
  EXPECT_EQ(std::memcmp(&tables, model.get(), sizeof tables), 0);
  EXPECT_EQ(Digest(&tables, sizeof tables), 0xf9fb4b45a673c0a8ull);

  StreamsImageConv conv;
  conv.SetUseAccelerator(false);
  StreamsDataVideoImage image;
  MakeV210(image, 1920, 1080);
  Bytes rgba(std::size_t{4} * 1920 * 1080);
  ASSERT_EQ(conv.ConvertPixels(rgba.data(), 4 * 1920, StreamsFourcc(F("RGBA")), Pixels(image), 5120,
                               StreamsFourcc(F("v210")), 1920, 1080),
            StreamsStatus::Ok);
  Bytes expect(rgba.size());
  for (std::int64_t y = 0; y < 1080; ++y) {
    for (std::int64_t x = 0; x < 1920; ++x) ExpectedRGBA(x, y, 1920, &expect[static_cast<std::size_t>(4 * (y * 1920 + x))]);
  }
  EXPECT_TRUE(rgba == expect);
  EXPECT_EQ(Digest(rgba.data(), rgba.size()), 0x0c2f61be615012a6ull);

  Bytes bt601(2 * 1920), bt709(2 * 1920);
  ConvertLine_BGRA_2vuy601(bt601.data(), rgba.data(), 1920);
  ConvertLine_BGRA_2vuy709(bt709.data(), rgba.data(), 1920);
  EXPECT_EQ(bt601, ModelBGRATo2vuy(rgba, 1920, kY601, kCb601, kCr601));
  EXPECT_EQ(bt709, ModelBGRATo2vuy(rgba, 1920, kY709, kCb709, kCr709));
  EXPECT_EQ(Digest(bt601.data(), bt601.size()), 0x37914a8762d36bb2ull);
  EXPECT_EQ(Digest(bt709.data(), bt709.size()), 0x063f25d2a7eb15ebull);
}
