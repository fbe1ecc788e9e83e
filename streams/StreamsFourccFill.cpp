// The colour fill of the catalogue's video layouts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "streams/FillPixels24.h"
#include "streams/StreamsColor.h"
#include "streams/StreamsFourcc.h"

namespace {

// Colour spaces the fill converts into.
constexpr std::int32_t kRgb8 = 0;
// These ids go straight to StreamsColor::ConvertTo, so they must agree with the numbering it uses
// and cannot be renumbered here alone.
constexpr std::int32_t kRgb10 = 1;
constexpr std::int32_t kRgb16 = 2;
constexpr std::int32_t kRgbUnit = 4;
constexpr std::int32_t kYCbCr8 = 6;
constexpr std::int32_t kYCbCr10 = 7;

// Adds 0.5 and truncates; the converted value already lies within 0 to `high`, and a NaN
// component (which no clamp catches) becomes 0 rather than an undefined conversion.
std::uint32_t Round(double v, double high) {
  // The test is negated on purpose: NaN fails every comparison, so it leaves here, whereas v < 0.0
  // would let it through to the cast.
  if (!(v >= 0.0)) return 0;
  if (v > high) return static_cast<std::uint32_t>(high);
  // With a whole number as `high` this cannot exceed it: 254.5 becomes 255, and 255.0 plus 0.5 is
  // cut back to 255.
  return static_cast<std::uint32_t>(v + 0.5);
}

struct Converted {
  double c[4] = {0, 0, 0, 0};
};

Converted Convert(const StreamsColor& color, std::int32_t space) {
  Converted out;
  color.ConvertTo(out.c, space);
  return out;
}

// Writes the `size`-byte pattern `count` times from dst.
void Repeat(std::uint8_t* dst, const std::uint8_t* pattern, std::size_t size, std::size_t count) {
  // Copying bytes means dst needs no alignment, which matters for the 3-byte and 6-byte patterns.
  for (std::size_t i = 0; i < count; ++i, dst += size) std::memcpy(dst, pattern, size);
}

// Stores byte by byte, so the result does not depend on the host's own byte order. 0x1234 is
// written as 34 12, or as 12 34 when big_endian is set.
void Put16(std::uint8_t* at, std::uint32_t v, bool big_endian) {
  at[big_endian ? 1 : 0] = static_cast<std::uint8_t>(v);
  at[big_endian ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v, bool big_endian) {
  for (int k = 0; k < 4; ++k) at[big_endian ? 3 - k : k] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace

// Converts the colour once, builds the bytes of one pixel or group, and repeats them over the
// buffer. The branches choose the layout by colour model and component size; a layout none of them
// handles leaves the buffer as it was.
void* StreamsFourcc::FillColor(void* buffer, std::uint32_t count, const StreamsColor& color) const {
  const StreamsFourccRow& row = Row();
  // A row with no pixel group has nothing to fill, and the zero would also break the remainder
  // taken below.
  if (row.group_pixels == 0 || buffer == nullptr) return buffer;
  const std::uint32_t group = static_cast<std::uint32_t>(row.group_pixels);
  // Only whole groups are written: with groups of six, a count of 10 fills 6 pixels and leaves the
  // last 4 untouched.
  const std::size_t n = count - count % group;
  if (n == 0) return buffer;
  auto* dst = static_cast<std::uint8_t*>(buffer);
  const auto& at = row.indices;

  if (row.model == StreamsColorModel::Rgb) {
    // Sixteen bytes hold the largest RGB pixel built here, four components of 32 bits.
    std::uint8_t pixel[16] = {};
    switch (row.bits_per_component) {
      case 8: {
        const Converted v = Convert(color, kRgb8);
        const std::uint8_t r = static_cast<std::uint8_t>(Round(v.c[0], 255));
        const std::uint8_t g = static_cast<std::uint8_t>(Round(v.c[1], 255));
        const std::uint8_t b = static_cast<std::uint8_t>(Round(v.c[2], 255));
        pixel[at[0]] = r;
        pixel[at[1]] = g;
        pixel[at[2]] = b;
        // 24 bits per pixel give 3 components and 32 give 4. The three-component case leaves
        // before the alpha index is used.
        if (row.bits_per_pixel / row.bits_per_component == 3) {
          // The bytes are passed in memory order, since the indices have already put each colour
          // in its place.
          FillPixels24(dst, pixel[0], pixel[1], pixel[2], static_cast<std::uint32_t>(n));
          return buffer;
        }
        pixel[at[3]] = 0xFF;
        Repeat(dst, pixel, 4, n);
        return buffer;
      }
      case 10: {
        const Converted v = Convert(color, kRgb10);
        // Red takes bits 22 to 31, green 12 to 21 and blue 2 to 11, with the lowest two bits zero.
        // White, 1023 in each, gives 0xFFFFFFFC.
        const std::uint32_t word = Round(v.c[0], 1023) << 22 | Round(v.c[1], 1023) << 12 |
                                   Round(v.c[2], 1023) << 2;
        // The byte order follows from the canonical code here, not from the row's big_endian flag
        // that the 16-bit and 32-bit cases use.
        const bool big_endian =
            row.canonical == FourccCode("R10g") || row.canonical == FourccCode("R10k");
        Put32(pixel, word, big_endian);
        Repeat(dst, pixel, 4, n);
        return buffer;
      }
      case 16: {
        const Converted v = Convert(color, kRgb16);
        const int components = row.bits_per_pixel == 64 ? 4 : 3;
        // The index counts components, so it is doubled to get a byte offset. A 48-bit pixel makes
        // a 6-byte pattern and a 64-bit one an 8-byte pattern with full alpha.
        for (int k = 0; k < 3; ++k) Put16(pixel + 2 * at[k], Round(v.c[k], 65535), row.big_endian);
        if (components == 4) Put16(pixel + 2 * at[3], 0xFFFF, row.big_endian);
        Repeat(dst, pixel, static_cast<std::size_t>(2 * components), n);
        return buffer;
      }
      case 32: {
        // Integer layouts with 32-bit components have no fill, so the buffer is returned
        // unwritten.
        if (!row.is_float) return buffer;
        const Converted v = Convert(color, kRgbUnit);
        const int components = row.bits_per_pixel == 128 ? 4 : 3;
        for (int k = 0; k < 3; ++k) {
          // The float's bits are passed as an integer so that Put32 can order its bytes. The value
          // skips Round, so nothing is rounded or clamped at this point.
          Put32(pixel + 4 * at[k], std::bit_cast<std::uint32_t>(static_cast<float>(v.c[k])), row.big_endian);
        }
        if (components == 4) Put32(pixel + 4 * at[3], std::bit_cast<std::uint32_t>(1.0f), row.big_endian);
        Repeat(dst, pixel, static_cast<std::size_t>(4 * components), n);
        return buffer;
      }
      default:
        return buffer;
    }
  }

  if (row.model == StreamsColorModel::YCbCr && row.bits_per_component == 8) {
    const Converted v = Convert(color, kYCbCr8);
    const std::uint8_t y = static_cast<std::uint8_t>(Round(v.c[0], 255));
    const std::uint8_t cb = static_cast<std::uint8_t>(Round(v.c[1], 255));
    const std::uint8_t cr = static_cast<std::uint8_t>(Round(v.c[2], 255));
    // Two neighbouring pixels share one Cb and one Cr, so four bytes cover a pair and the repeat
    // below runs n / 2 times. This order holds unless one of the two canonical codes below
    // replaces it.
    std::uint8_t pair[4] = {cb, y, cr, y};
    if (row.canonical == FourccCode("YUY2")) {
      const std::uint8_t yuy2[4] = {y, cb, y, cr};
      std::memcpy(pair, yuy2, sizeof pair);
    } else if (row.canonical == FourccCode("yuv2")) {
      // Full-range luma, chroma with its top bit inverted (neutral chroma is stored as 0).
      const std::uint8_t yuv2[4] = {y, static_cast<std::uint8_t>(cb ^ 0x80), y, static_cast<std::uint8_t>(cr ^ 0x80)};
      std::memcpy(pair, yuv2, sizeof pair);
    }
    Repeat(dst, pair, 4, n / 2);
    return buffer;
  }

  if (row.model == StreamsColorModel::YCbCr && row.bits_per_component == 10) {
    const Converted v = Convert(color, kYCbCr10);
    const std::uint32_t y = Round(v.c[0], 1023);
    const std::uint32_t cb = Round(v.c[1], 1023);
    const std::uint32_t cr = Round(v.c[2], 1023);
    // Packs three 10-bit values from the lowest bit up and leaves the top two bits zero. With 512,
    // 64 and 512 the word is 0x20010200, stored as 00 02 01 20.
    const auto word = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) { return a | b << 10 | c << 20; };
    std::uint8_t group_bytes[16];
    // Six pixels need six Y, three Cb and three Cr, which is twelve values or four words. The
    // order Cb Y Cr Y runs on across the word borders, so each of the four words starts at a
    // different point of that cycle.
    Put32(group_bytes + 0, word(cb, y, cr), false);
    Put32(group_bytes + 4, word(y, cb, y), false);
    Put32(group_bytes + 8, word(cr, y, cb), false);
    Put32(group_bytes + 12, word(y, cr, y), false);
    Repeat(dst, group_bytes, sizeof group_bytes, n / 6);
    return buffer;
  }
  // Rows of any other model, and YCbCr rows with components of neither 8 nor 10 bits, end up here
  // with nothing written.
  return buffer;
}
