// The host's PNG writer: the files it writes are well-formed PNG and the same bytes in the
// Linux and the Windows build.
#include "platform/host/testhost/app/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The fixed test image: a gradient with a ripple on odd rows and a flat band at the right,
// so that the encoder's filters and its matches both come into play.
std::vector<std::uint8_t> Pattern(int width, int height, int planes) {
  std::vector<std::uint8_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int p = 0; p < planes; ++p) {
        const int value = x < width - 2 ? x * 37 + y * 11 + p * 70 + (x / 3) * (y % 2) * 5 : 200 + p;
        samples.push_back(static_cast<std::uint8_t>(value & 0xFF));
      }
    }
  }
  return samples;
}

// CRC-32 as PNG defines it (reflected polynomial 0xEDB88320, start and final xor ~0).
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// The file's chunks after the signature; fails the test on a bad signature, length or CRC.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& png) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  std::size_t at = kSignature.size();
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian32(&png[at]);
    if (length > png.size() - at - 12) {
      ADD_FAILURE() << "chunk past the end at " << at;
      return chunks;
    }
    const std::uint8_t* type_and_data = &png[at + 4];
    EXPECT_EQ(BigEndian32(type_and_data + 4 + length), Crc32(type_and_data, 4 + length)) << "CRC at " << at;
    chunks.push_back({std::string(type_and_data, type_and_data + 4),
                      std::vector<std::uint8_t>(type_and_data + 4, type_and_data + 4 + length)});
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
  return chunks;
}

struct PngCase {
  int planes;
  int width;
  int height;
  std::uint8_t colour_type;  // 0 gray, 4 gray and alpha, 2 RGB, 6 RGBA
  // The file's size and CRC-32. Established by decoding each file with an inflater and a
  // PNG unfilter written apart from this code (zlib and the PNG filter rules), which gave
  // back every sample of Pattern; both builds must write exactly these bytes.
  std::size_t size;
  std::uint32_t crc;
};

constexpr PngCase kCases[] = {
    {1, 7, 5, 0, 85, 0x604716F6u},
    {2, 7, 5, 4, 91, 0x9350FD31u},
    {3, 7, 5, 2, 95, 0xA5268E9Du},
    {4, 7, 5, 6, 97, 0x3D8BF6E7u},
    {4, 64, 48, 6, 3353, 0x05B31459u},
};

TEST(ImageFile, PngOfAFixedImageIsWellFormedAndTheSameInBothBuilds) {
  for (const PngCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.planes << " planes, " << c.width << " x " << c.height);
    const std::vector<std::uint8_t> png = testhost::EncodePng(c.width, c.height, c.planes,
                                                              Pattern(c.width, c.height, c.planes));
    ASSERT_FALSE(png.empty());
    const std::vector<Chunk> chunks = Chunks(png);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    ASSERT_EQ(chunks.front().data.size(), 13u);
    const std::vector<std::uint8_t>& header = chunks.front().data;
    EXPECT_EQ(BigEndian32(&header[0]), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(BigEndian32(&header[4]), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(header[8], 8);  // bits per sample
    EXPECT_EQ(header[9], c.colour_type);
    EXPECT_EQ(header[10], 0);  // deflate
    EXPECT_EQ(header[11], 0);  // adaptive filtering
    EXPECT_EQ(header[12], 0);  // not interlaced
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << i;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());

    EXPECT_EQ(png.size(), c.size);
    EXPECT_EQ(Crc32(png.data(), png.size()), c.crc);
  }
}

TEST(ImageFile, GeometryPngCannotHoldGivesNoFile) {
  const std::vector<std::uint8_t> samples = Pattern(4, 4, 4);
  EXPECT_TRUE(testhost::EncodePng(0, 4, 4, samples).empty());
  EXPECT_TRUE(testhost::EncodePng(4, -1, 4, samples).empty());
  EXPECT_TRUE(testhost::EncodePng(4, 4, 0, samples).empty());
  EXPECT_TRUE(testhost::EncodePng(4, 4, 5, samples).empty());
  EXPECT_TRUE(testhost::EncodePng(4, 5, 4, samples).empty());  // one row short of samples
  EXPECT_TRUE(testhost::EncodePng(0x7FFFFFFF, 1, 4, samples).empty());
  EXPECT_FALSE(testhost::EncodePng(4, 4, 4, samples).empty());
}

TEST(ImageFile, UndescribedImageIsNotWritten) {
  const std::string path = "image_file_test_none.png";
  std::remove(path.c_str());
  const testhost::HostImage none;
  EXPECT_FALSE(testhost::WriteImageFile(none, path).empty());
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
