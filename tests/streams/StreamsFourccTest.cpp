/*
 * Checks the format catalogue, StreamsFourccTable, and the StreamsFourcc class that reads it. The
 * first tests walk the table's rows and test rules between them: unique codes, canonical codes
 * that resolve, aliases that share a layout. The next ones set a StreamsFourcc from a code, a
 * pixel-format id or an audio description and compare what its getters return. Row bytes and
 * silence are tested with worked numbers. The last test joins the catalogue to the card's side by
 * comparing frame sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device/QVB7FormatDescriptor.h"
#include "streams/StreamsFourcc.h"
#include "streams/StreamsFourccTable.h"
#include "system/VYXPixelFormat.h"
#include "system/VYXVideoFormat.h"

namespace {

// Text for failure messages. The code's top byte is the first character, so 0x76323130 reads
// "v210"; a number below 0x01000000 has a zero there and is printed in decimal.
std::string Name(std::uint32_t code) {
  if (code < 0x01000000) return std::to_string(code);  // the pixel-depth codes 24 and 32
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

// The lookup answers index 0 for a code it does not find, so an unknown code yields the null row
// here instead of an index out of range.
const StreamsFourccRow& RowOf(std::uint32_t code) {
  return StreamsFourccTable[static_cast<std::size_t>(FindFourccRow(code))];
}

TEST(FourccCatalogue, CodesAreUniqueAndRowZeroIsTheNullCode) {
  // Both are checked at compile time: the packing order of a code's characters, and that row 0 is
  // the null code of four spaces, on which the fallback for unknown codes rests.
  static_assert(FourccCode("v210") == 0x76323130);
  static_assert(StreamsFourccTable[0].code == kNullFourcc && kNullFourcc == 0x20202020);
  std::set<std::uint32_t> codes;
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code " << Name(row.code);
  }
  // The set drops duplicates, so this equals the number of rows only while codes are unique.
  // Adding or removing a row means changing the 47.
  EXPECT_EQ(codes.size(), 47u);
}

TEST(FourccCatalogue, EveryCanonicalCodeNamesARowThatIsItsOwnCanonical) {
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    const std::int32_t index = FindFourccRow(row.canonical);
    // Index 0 means "not found" for every code but the null code, which really lives there.
    ASSERT_TRUE(index != 0 || row.canonical == kNullFourcc) << Name(row.code);
    // Canonical codes do not chain: looking one up and taking its canonical again must lead to the
    // same code.
    EXPECT_EQ(StreamsFourccTable[static_cast<std::size_t>(index)].canonical, row.canonical)
        << Name(row.code) << " -> " << Name(row.canonical);
  }
}

// Compares every layout field with the canonical row. The code and the description are left out
// because an alias may have its own.
TEST(FourccCatalogue, AliasesDescribeTheSameLayoutAsTheirFamily) {
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    const StreamsFourccRow& base = RowOf(row.canonical);
    SCOPED_TRACE(Name(row.code));
    EXPECT_EQ(row.kind, base.kind);
    EXPECT_EQ(row.group_bytes, base.group_bytes);
    EXPECT_EQ(row.group_pixels, base.group_pixels);
    EXPECT_EQ(row.bits_per_pixel, base.bits_per_pixel);
    EXPECT_EQ(row.bits_per_component, base.bits_per_component);
    EXPECT_EQ(row.big_endian, base.big_endian);
    EXPECT_EQ(row.is_float, base.is_float);
    EXPECT_EQ(row.pixel_format, base.pixel_format);
    EXPECT_EQ(row.model, base.model);
    EXPECT_EQ(row.indices, base.indices);
  }
}

TEST(FourccCatalogue, RowsAreSelfConsistent) {
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    SCOPED_TRACE(Name(row.code));
    // With the terminator, a description must fit the 256-byte buffers that the tests below hand
    // to GetDescription.
    EXPECT_LT(std::strlen(row.description), 256u);
    EXPECT_EQ(row.group_pixels == 0, row.kind == StreamsMediaKind::None);
    if (row.kind == StreamsMediaKind::Audio) {
      // An audio group is one sample, so its bytes and both bit counts agree: 2 bytes go with 16
      // bits.
      EXPECT_EQ(row.group_bytes * 8, row.bits_per_pixel);
      EXPECT_EQ(row.bits_per_pixel, row.bits_per_component);
    }
    // 8-bit RGB rows: every present component has its own byte inside the pixel.
    if (row.model == StreamsColorModel::Rgb && row.bits_per_component == 8) {
      std::set<std::int32_t> seen;
      for (std::int32_t index : row.indices) {
        if (index == kNoComponent) continue;
        EXPECT_LT(index, row.group_bytes);
        EXPECT_TRUE(seen.insert(index).second);
      }
      // Distinct indices, all below the group size and as many as its bytes, leave no gap and no
      // overlap. A three-byte pixel has three indices, its alpha being kNoComponent.
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(row.group_bytes));
    }
  }
}

TEST(FourccCatalogue, PixelFormatIdsRoundTrip) {
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    // 0 stands for "no pixel format", so there is no id to look up.
    if (row.pixel_format == 0) continue;
    StreamsFourcc fourcc;
    EXPECT_EQ(fourcc.SetFromPixelFormat(row.pixel_format), row.pixel_format);
    EXPECT_EQ(fourcc.GetPixelFormat(), row.pixel_format) << Name(row.code);
    // The code itself is not compared, as rows may share an id and the lookup takes the first: id
    // 6 gives yuvs, whose canonical code is YUY2.
    EXPECT_EQ(fourcc.GetCanonicalFourcc(), row.canonical) << Name(row.code);
  }
}

TEST(FourccCatalogue, PixelFormatLookupTakesTheFirstRowAndMapsThe422Variants) {
  struct Case {
    std::int32_t id;
    std::uint32_t code;
    std::uint32_t canonical;
  };
  for (const Case& c : std::vector<Case>{
           {1, FourccCode("v210"), FourccCode("v210")},
           {2, FourccCode("2vuy"), FourccCode("2vuy")},
           {10, FourccCode("2vuy"), FourccCode("2vuy")},
           {12, FourccCode("2vuy"), FourccCode("2vuy")},
           {3, FourccCode("BGRA"), FourccCode("BGRA")},
           {6, FourccCode("yuvs"), FourccCode("YUY2")},
           {13, FourccCode("rgb "), FourccCode("rgb ")},
           {24, FourccCode("b48r"), FourccCode("b48r")},
           {5, kNullFourcc, kNullFourcc},
           {0, kNullFourcc, kNullFourcc},
           {-1, kNullFourcc, kNullFourcc},
       }) {
    // Starting from a valid code shows that an id without a row (5, 0, -1) resets the object to
    // the null code and does not keep RGBA.
    StreamsFourcc fourcc(FourccCode("RGBA"));
    fourcc.SetFromPixelFormat(c.id);
    EXPECT_EQ(fourcc.GetFourcc(), c.code) << c.id;
    EXPECT_EQ(fourcc.GetCanonicalFourcc(), c.canonical) << c.id;
  }
}

TEST(FourccCatalogue, AudioFormatsRoundTripAndAnUnknownOneChangesNothing) {
  for (const StreamsFourccRow& row : StreamsFourccTable) {
    if (row.kind != StreamsMediaKind::Audio) continue;
    StreamsFourcc fourcc;
    // The first argument is bytes per sample. Getting the row's own code back requires that no two
    // audio rows share size, byte order and float flag.
    EXPECT_EQ(fourcc.SetAudioFormat(row.bits_per_pixel / 8, row.big_endian, row.is_float), row.code);
    EXPECT_TRUE(fourcc.IsAudio());
  }
  StreamsFourcc fourcc;
  EXPECT_EQ(fourcc.SetAudioFormat(8, false, true), FourccCode("46lf"));
  EXPECT_EQ(fourcc.SetAudioFormat(2, true, false), FourccCode("twos"));
  // No row has 3-byte floats, so the call returns the code already set, and the 16 bits checked
  // next are still those of twos.
  EXPECT_EQ(fourcc.SetAudioFormat(3, false, true), FourccCode("twos"));
  EXPECT_EQ(fourcc.GetBitsPerPixel(), 16);
}

TEST(FourccCatalogue, AnUnknownCodeIsKeptButDescribedByRowZero) {
  const std::uint32_t code = FourccCode("abcd");
  StreamsFourcc fourcc(code);
  EXPECT_EQ(fourcc.GetFourcc(), code);
  EXPECT_FALSE(fourcc.IsValid());
  EXPECT_EQ(fourcc.GetCanonicalFourcc(), kNullFourcc);
  EXPECT_EQ(fourcc.GetPixelFormat(), 0);
  EXPECT_EQ(fourcc.GetRowBytes(1920), 0);
  EXPECT_FALSE(fourcc.IsAudio());
  EXPECT_FALSE(fourcc.IsVideo());
  char text[256];
  fourcc.GetDescription(text);
  EXPECT_STREQ(text, "????");
  // A null buffer has to be accepted; the test passes if the call returns.
  fourcc.GetDescription(nullptr);
}

TEST(FourccCatalogue, PixelDepthCodesResolveToTheirOwnRows) {
  StreamsFourcc rgb24(24);
  // These indices are positions in the table, so a row inserted before them breaks the test.
  EXPECT_EQ(rgb24.RowIndex(), 11);
  EXPECT_EQ(rgb24.GetCanonicalFourcc(), FourccCode("rgb "));
  std::int32_t r, g, b, a;
  rgb24.GetComponentIndices(&r, &g, &b, &a);
  EXPECT_EQ(a, kNoComponent);
  StreamsFourcc argb32(32);
  EXPECT_EQ(argb32.RowIndex(), 12);
  EXPECT_EQ(argb32.GetCanonicalFourcc(), FourccCode("ARGB"));
  EXPECT_EQ(argb32.GetRedIndex(), 1);
  EXPECT_EQ(argb32.GetBlueIndex(), 3);
}

TEST(FourccCatalogue, AliasesKeepTheirOwnRowAndDescription) {
  StreamsFourcc alias(FourccCode("UYVY"));
  char text[256];
  alias.GetDescription(text);
  // The text comes from the alias's own row, while the canonical code leads to the family.
  EXPECT_STREQ(text, "8 bit UYVY");
  EXPECT_EQ(alias.GetCanonicalFourcc(), FourccCode("2vuy"));
  StreamsFourcc art(FourccCode("TEXT"));
  art.GetDescription(text);
  EXPECT_STREQ(text, "ASCII Art ");
}

TEST(FourccCatalogue, RowBytes) {
  struct Case {
    std::uint32_t code;
    std::int32_t width;
    std::int32_t bytes;
  };
  // Row bytes are width x group bytes / group pixels: v210 has 16 bytes for 6 pixels, so 1920
  // gives 5120. At 1280 the padded width counts, 1296 x 16 / 6 = 3456. The limit is a signed
  // 32-bit result: 536870911 x 4 = 2147483644 still fits, and one pixel more gives 2^31 and so 0.
  for (const Case& c : std::vector<Case>{
           {FourccCode("v210"), 720, 1920},
           {FourccCode("v210"), 1280, 3456},  // padded to 1296 pixels
           {FourccCode("v210"), 1920, 5120},
           {FourccCode("v210"), 2048, 5504},  // padded to 2064 pixels
           {FourccCode("v210"), 3840, 10240},
           {FourccCode("v210"), 4096, 11008},  // padded to 4128 pixels
           {FourccCode("v210"), 1281, 3416},   // truncating division, no padding
           {FourccCode("v210"), 1, 2},
           {FourccCode("V210"), 1280, 3456},
           {FourccCode("2vuy"), 1920, 3840},
           {FourccCode("BGRA"), 1920, 7680},
           {FourccCode("RGBA"), 1920, 7680},
           {FourccCode("b48r"), 1920, 11520},
           {FourccCode("rgb "), 1281, 3843},
           {FourccCode("YV12"), 720, 1440},
           {FourccCode("BGRF"), 1920, 30720},
           {FourccCode("sowt"), 10, 20},
           {FourccCode("in24"), 10, 30},
           {kNullFourcc, 1920, 0},
           {FourccCode("BGRA"), 0, 0},
           // Widths whose row would wrap: 0 rather than a short row.
           {FourccCode("BGRA"), -1, 0},
           {FourccCode("BGRA"), INT32_MIN, 0},
           {FourccCode("BGRA"), INT32_MAX, 0},
           {FourccCode("BGRA"), 536870911, 2147483644},
           {FourccCode("BGRA"), 536870912, 0},
           {FourccCode("v210"), 300000000, 800000000},  // 32-bit products would wrap here
       }) {
    EXPECT_EQ(StreamsFourcc(c.code).GetRowBytes(c.width), c.bytes) << Name(c.code) << " at " << c.width;
  }
  EXPECT_EQ(RowBytesB48r(1920), 11520);
  // Index 27 has to remain the v210 row. As a static_assert this also keeps the function usable in
  // constant expressions.
  static_assert(StreamsFourccRowBytes(StreamsFourccTable[27], 1920) == 5120);
}

TEST(FourccCatalogue, SilenceFillsExactlyTheSamplesOfAudioRows) {
  struct Case {
    std::uint32_t code;
    std::int32_t count;
    std::size_t zeroed;
  };
  // The count is in samples: three of 42ni at 3 bytes each zero 9 bytes. Zero or negative counts,
  // video codes and the null code leave the buffer as it was.
  for (const Case& c : std::vector<Case>{
           {FourccCode("sowt"), 10, 20},
           {FourccCode("42ni"), 3, 9},
           {FourccCode("fl64"), 2, 16},
           {FourccCode("sowt"), 0, 0},
           {FourccCode("sowt"), -5, 0},
           {FourccCode("BGRA"), 10, 0},
           {kNullFourcc, 10, 0},
       }) {
    std::vector<unsigned char> bytes(64, 0xAB);
    EXPECT_EQ(StreamsFourcc(c.code).FillSilence(bytes.data(), c.count), bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(bytes[i], i < c.zeroed ? 0 : 0xAB) << Name(c.code) << " byte " << i;
    }
  }
  EXPECT_EQ(StreamsFourcc(FourccCode("sowt")).FillSilence(nullptr, 4), nullptr);
}

TEST(FourccCatalogue, PredicatesReadTheRow) {
  StreamsFourcc twos(FourccCode("twos"));
  EXPECT_TRUE(twos.IsBigEndian());
  EXPECT_FALSE(twos.IsLittleEndian());
  EXPECT_TRUE(twos.IsAudio());
  // The getters return plain integers, so the tests fix the numbers: 2 for audio, and for the
  // colour model 1 for RGB and 2 for v210.
  EXPECT_EQ(twos.GetMediaKind(), 2);
  StreamsFourcc bgrf(FourccCode("BGRF"));
  EXPECT_TRUE(bgrf.IsFloat());
  EXPECT_TRUE(bgrf.IsVideo());
  EXPECT_EQ(bgrf.GetBitsPerComponent(), 32);
  EXPECT_EQ(bgrf.GetColorModel(), 1);
  StreamsFourcc v210(FourccCode("v210"));
  EXPECT_EQ(v210.GetPixelsPerGroup(), 6);
  EXPECT_EQ(v210.GetColorModel(), 2);
  EXPECT_EQ(v210.GetNullFourcc(), 0x20202020u);
}

// A v210 frame as the capture path lays it out (height rows of the catalogue's row bytes) is
// exactly the frame the card stores, for every card format the video-format map reaches.
TEST(FourccCatalogue, V210RowsOfEveryMappedVideoFormatMakeTheCardsFrame) {
  const StreamsFourcc v210(FourccCode("v210"));
  const QVB7FrameBufferFormat card_format = VYXPixelFormatQvb7::ToQvb7(static_cast<std::uint32_t>(v210.GetPixelFormat()));
  // Stops here on a mismatch, because the sizes compared below are meaningful only for the card's
  // 10-bit YCbCr format.
  ASSERT_EQ(card_format, kQVB7Fbf10BitYCbCr);
  int checked = 0;
  for (const VYXVideoFormatQvb7Pair& pair : VYXVideoFormatQvb7Map) {
    // Entries without a card format have no frame size to compare.
    if (pair.format == kQVB7FormatUnknown) continue;
    const VYXVideoFormat format(pair.index);
    SCOPED_TRACE(format.GetName());
    // Both factors are widened first so that the product is formed in 64 bits. For 1920 x 1080 it
    // is 1080 x 5120 = 5529600.
    const std::uint64_t frame = static_cast<std::uint64_t>(format.GetHeight()) *
                                static_cast<std::uint64_t>(v210.GetRowBytes(format.GetWidth()));
    EXPECT_EQ(GetVideoFrameSize(pair.format, card_format), frame) << "card format " << pair.format;
    ++checked;
  }
  // Without this the test would pass on a map that is empty or has only skipped entries.
  EXPECT_GT(checked, 0);
}

}  // namespace
