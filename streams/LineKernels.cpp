/*
 * Converts single pixel rows between packed 4:2:2 YCbCr, 10-bit, 16-bit, float and 8-bit RGB
 * layouts. The public row functions either run a portable loop defined here, parameterised by byte
 * order, component order or lookup table, or call through the kernel set that ActiveLineKernels()
 * returns. That set is the widest one the processor supports, chosen on first use, unless
 * ForceLineKernels() has put another in its place. The scalar set built here offers the same
 * operations in plain C++. The YCbCr-to-RGB loops and the yuv2 remaps read shared tables from
 * GetColourTables(), while RGB to 4:2:2 computes with a matrix directly.
 */
#include "streams/LineKernels.h"

#include <algorithm>
#include <cstring>

#include "streams/ColourTables.h"
#include "streams/FloatClamp.h"
#include "streams/LineKernelsSimd.h"

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Bytes are assembled one at a time, so the pointer needs no alignment and the result does not
// depend on the host's byte order. Widening to u32 before the shift keeps a top byte of 0x80 or
// more out of the sign bit of an int.
u32 LoadLE32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }
u32 LoadBE32(const u8* p) { return u32{p[3]} | u32{p[2]} << 8 | u32{p[1]} << 16 | u32{p[0]} << 24; }
u16 LoadLE16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
// Copying through memcpy permits a float at any address without breaking the aliasing rules;
// unlike the integer loads, it takes the bytes in host order.
float LoadFloat(const u8* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

void StoreLE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
void StoreBE32(u8* p, u32 v) {
  p[3] = static_cast<u8>(v);
  p[2] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v >> 16);
  p[0] = static_cast<u8>(v >> 24);
}
// Only the low 16 bits are stored and anything above is dropped, so callers pass values up to
// 0xFFFF.
void StoreLE16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void StoreFloat(u8* p, float f) { std::memcpy(p, &f, sizeof f); }

const u8* Bytes(const void* p) { return static_cast<const u8*>(p); }
u8* Bytes(void* p) { return static_cast<u8*>(p); }

// Number of 8-bit values in a 4:2:2 row of `width` pixels.
std::int64_t Values422(std::int32_t width) { return width > 0 ? 2 * std::int64_t{width} : 0; }

// One BT.601 pixel from the float tables, as B, G, R, 255 (or R, G, B, 255 with kRGBA).
template <bool kRGBA = false>
void StoreBt601Pixel(u8* d, const ColourTables& t, u8 y, u8 cb, u8 cr) {
  // Float addition is not associative, so the grouping of these sums is part of the result:
  // regrouping can move a value across an integer boundary and change the truncated byte.
  const float l = t.bt601_luma[y];
  const float r = l + t.bt601_cr_to_r[cr];
  const float g = (l - t.bt601_cr_to_g[cr]) - t.bt601_cb_to_g[cb];
  const float b = t.bt601_cb_to_b[cb] + l;
  // The fraction is dropped, not rounded: 99.9 gives 99. The limits matter because valid YCbCr
  // triples can land outside the RGB range.
  d[kRGBA ? 2 : 0] = static_cast<u8>(ClampTruncate(b, 0.0f, 255.0f));
  d[1] = static_cast<u8>(ClampTruncate(g, 0.0f, 255.0f));
  d[kRGBA ? 0 : 2] = static_cast<u8>(ClampTruncate(r, 0.0f, 255.0f));
  d[3] = 255;
}

// 4:2:2 pairs to BGRA (RGBA with kRGBA); kCb, kY0, kCr, kY1 are the byte positions in a pair.
template <int kCb, int kY0, int kCr, int kY1, bool kRGBA = false>
void Pairs422ToBGRA(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const ColourTables& t = GetColourTables();
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  // Each pair is 4 source bytes and 8 destination bytes, and both of its pixels use the same Cb
  // and Cr. An odd width leaves one pixel for the code after the loop.
  const std::int32_t pairs = width / 2;
  for (std::int32_t k = 0; k < pairs; ++k, s += 4, d += 8) {
    StoreBt601Pixel<kRGBA>(d, t, s[kY0], s[kCb], s[kCr]);
    StoreBt601Pixel<kRGBA>(d + 4, t, s[kY1], s[kCb], s[kCr]);
  }
  if (width % 2 != 0) {
    // The lone last pixel: its chroma byte (Cb) and its luma, with neutral Cr.
    constexpr int kChroma = kCb < kY0 ? 0 : 1;
    // Just two source bytes belong to this pixel, so s[2] and s[3] are not read; they may lie past
    // the end of the row. With Cb first the luma is s[1], with Y first it is s[0].
    StoreBt601Pixel<kRGBA>(d, t, s[1 - kChroma], s[kChroma], 128);
  }
}

// BGRA to 4:2:2 in studio levels: Y = 16 + matrix x RGB, chroma = 128 + matrix x RGB, each
// rounded to the nearest integer. Chroma comes from the first pixel of a pair.
float Dot(const float k[3], float r, float g, float b) { return (k[0] * r + k[1] * g) + k[2] * b; }
u8 Round8(float v) { return static_cast<u8>(ClampTruncate(v + 0.5f, 0.0f, 255.0f)); }

// Writes 2 bytes a pixel, alternating Cb, Y and Cr, Y, so an odd width ends with Cb, Y and no Cr.
// It cannot run in place: at x = 1 the first pixel is read again for Cr, after bytes 0 and 1 of
// the destination were written.
void BGRATo2vuy(const YCbCrMatrix& m, void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 2) {
    const float b = s[0], g = s[1], r = s[2];
    if (x % 2 == 0) {
      d[0] = Round8(Dot(m.cb, r, g, b) + 128.0f);
    } else {
      // Cr of a pair, like its Cb, comes from the pair's first pixel.
      d[0] = Round8(Dot(m.cr, s[-2], s[-3], s[-4]) + 128.0f);
    }
    d[1] = Round8(Dot(m.y, r, g, b) + 16.0f);
  }
}

// The top 8 bits of value f of a `v210` row.
u8 V210Value(const u8* s, std::int64_t f) {
  // Three 10-bit values share a word, lowest bits first, and the extra 2 in the shift drops the
  // low two bits of a value. Value 4 is in word 1 at index 1, so it is shifted by 12.
  const u32 w = LoadLE32(s + 4 * (f / 3));
  return static_cast<u8>(w >> (10 * (f % 3) + 2));
}

// Unpacks to Cb, Y order, or to Y, Cb order with `swap`. Flipping the lowest bit of the index
// exchanges neighbours (0 with 1, 2 with 3), and as the count of values is even, the flipped index
// never passes the end of the row.
void V210To422(void* destination, const void* source, std::int32_t width, bool swap) {
  const std::int64_t n = Values422(width);
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  const int flip = swap ? 1 : 0;
  std::int64_t f = 0;
  // Whole words: three values each.
  for (; f + 3 <= n; f += 3) {
    const u32 w = LoadLE32(s + 4 * (f / 3));
    d[f ^ flip] = static_cast<u8>(w >> 2);
    d[(f + 1) ^ flip] = static_cast<u8>(w >> 12);
    d[(f + 2) ^ flip] = static_cast<u8>(w >> 22);
  }
  // One or two values can remain in a last, partly used word. A width of 4 has 8 values: two whole
  // words give 0 to 5, and this loop takes 6 and 7 from the third.
  for (; f < n; ++f) d[f ^ flip] = V210Value(s, f);
}

// Packs 8-bit values into the top of 10-bit fields with the low two bits zero, so 128 becomes 512.
// Whole words are written, V210LineBytes(width) bytes in all, and the destination must have room
// for them.
void To422V210(void* destination, const void* source, std::int32_t width, bool swap) {
  const std::int64_t n = Values422(width);
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  const int flip = swap ? 1 : 0;
  for (std::int64_t f = 0; f < n; f += 3) {
    u32 w = 0;
    // The test on f + k keeps the read inside the source row; fields without a value stay zero. A
    // width of 1 fills two fields of its only word and leaves the third 0.
    for (std::int64_t k = 0; k < 3 && f + k < n; ++k) w |= u32{s[(f + k) ^ flip]} << (10 * k + 2);
    StoreLE32(d + 4 * (f / 3), w);
  }
}

// Each 8-bit value through a luma or chroma table; `swap` turns Y, C pairs into C, Y pairs.
void Map422(void* destination, const void* source, std::int32_t width, const u8* luma, const u8* chroma,
            bool source_luma_first, bool swap) {
  const std::int64_t n = Values422(width);
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  const int flip = swap ? 1 : 0;
  const int luma_position = source_luma_first ? 0 : 1;
  for (std::int64_t f = 0; f < n; ++f) {
    // With `swap` the destination must not be the source, since value 0 is written to byte 1
    // before byte 1 has been read. Cb and Cr go through the same chroma table.
    const u8 v = s[f];
    d[f ^ flip] = (f % 2 == luma_position) ? luma[v] : chroma[v];
  }
}

// 16-bit components on one scale, 0 to 32768 standing for 0.0 to 1.0: a word of 0x8000 or
// more reads as 0xFFFF, then bits 14..7 are the 8-bit value and bits 14..5 the 10-bit one.
u32 Saturate16(u32 w) { return w >= 0x8000 ? 0xFFFF : w; }
// Saturation has to come before the mask: 0x8000 shifted by 7 is 256, which the mask would turn
// into 0 instead of 255. Below that, 0x4000 gives 128.
u8 Decode16To8(u32 w) { return static_cast<u8>((Saturate16(w) >> 7) & 0xFF); }
u32 Decode16To10(u32 w) { return (Saturate16(w) >> 5) & 0x3FF; }
// The encoding on the same scale, rounded: 0 -> 0, 255 -> 32768.
u32 Encode8To16(u32 v) { return (v * 32768 + 127) / 255; }

// Truncates after clamping, so 0.5 gives 127 and only an input of 1.0 or very near it reaches 255.
u8 FloatTo8(float f) { return static_cast<u8>(ClampFloat(f, 0.0f, 1.0f) * 255.0f); }
u32 FloatTo10(float f) { return static_cast<u32>(ClampFloat(f, 0.0f, 1.0f) * 1023.0f); }
constexpr float kInv255 = 0.003921569f;

// The & 3 keeps each map entry inside the pixel, so an entry of 4 selects byte 0. A map of {2, 1,
// 0, 3} exchanges the first and third bytes.
void ScalarShuffle4(void* destination, const void* source, std::int32_t width, const std::int32_t map[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 4) {
    // The pixel is copied before any byte is written, which lets a row be shuffled in place.
    const u8 p[4] = {s[0], s[1], s[2], s[3]};
    for (int k = 0; k < 4; ++k) d[k] = p[map[k] & 3];
  }
}

void ScalarV210_2vuy(void* d, const void* s, std::int32_t w) { V210To422(d, s, w, false); }
void ScalarV210_YUY2(void* d, const void* s, std::int32_t w) { V210To422(d, s, w, true); }

// v210 straight to BGRA (RGBA with kRGBA): value 4k + c of the row is Cb, Y0, Cr, Y1 of pair
// k for c = 0 to 3, as in the 2vuy row of the same width; a lone last pixel has neutral Cr.
template <bool kRGBA>
void ScalarV210ToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const ColourTables& t = GetColourTables();
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  const std::int64_t pairs = width / 2;
  for (std::int64_t k = 0; k < pairs; ++k, d += 8) {
    // Values of one pair can straddle words: pair 1 is values 4 to 7, of which 4 and 5 are in word
    // 1 and 6 and 7 in word 2. V210Value finds the word for each.
    const u8 cb = V210Value(s, 4 * k), y0 = V210Value(s, 4 * k + 1);
    const u8 cr = V210Value(s, 4 * k + 2), y1 = V210Value(s, 4 * k + 3);
    StoreBt601Pixel<kRGBA>(d, t, y0, cb, cr);
    StoreBt601Pixel<kRGBA>(d + 4, t, y1, cb, cr);
  }
  // The last pixel of an odd width has values 4 * pairs (Cb) and 4 * pairs + 1 (Y) only, so
  // nothing after them is read.
  if (width % 2 != 0) StoreBt601Pixel<kRGBA>(d, t, V210Value(s, 4 * pairs + 1), V210Value(s, 4 * pairs), 128);
}

}  // namespace

// Rounds up to whole 4-byte words without padding to a full 6-pixel group: width 6 has 12 values
// and takes 16 bytes, width 2 has 4 values and takes 8. A width of 0 or less gives 0.
std::int64_t V210LineBytes(std::int32_t width) { return 4 * ((Values422(width) + 2) / 3); }

// Runs two row kernels through a small stack buffer, so no 4:2:2 row has to be allocated. Both
// kernels must agree on the byte order of that buffer. The source must be a separate row: output
// grows faster than input is read, and would overwrite v210 words still to come.
void V210ThroughChunks(LineKernel to_422, LineKernel to_pixels, void* destination, const void* source,
                       std::int32_t width) {
  // Whole groups of 6 pixels a chunk, so that every chunk but the last starts a group and a
  // pair.
  constexpr std::int32_t kChunk = 6 * 16;
  alignas(64) u8 chunk[2 * kChunk];
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  // A chunk of 96 pixels is 192 values, or 64 words, so the source moves 256 bytes and the
  // destination 384. Since 96 is even, a lone odd pixel can occur only in the last chunk.
  for (std::int32_t x = 0; x < width; x += kChunk, s += 16 * (kChunk / 6), d += 4 * kChunk) {
    const std::int32_t n = std::min(kChunk, width - x);
    to_422(chunk, s, n);
    to_pixels(d, chunk, n);
  }
}

void ConvertLine_Copy(void* destination, const void* source, std::int32_t bytes) {
  // A negative count would become a huge size_t, hence the test. memmove allows the two rows to
  // overlap.
  if (bytes > 0) std::memmove(destination, source, static_cast<std::size_t>(bytes));
}

// Always uses the float tables here, whichever kernel set is active, and writes 8 bytes. The
// arguments follow Y, Cb, Y, Cr order.
void ConvertYCbCrPairToBGRA(u8* destination, u8 y0, u8 cb, u8 y1, u8 cr) {
  const ColourTables& t = GetColourTables();
  StoreBt601Pixel(destination, t, y0, cb, cr);
  StoreBt601Pixel(destination + 4, t, y1, cb, cr);
}

// The active set is looked up again for each row, so a forced set takes effect from the next row
// on.
void ConvertLine_2vuy_BGRA(void* d, const void* s, std::int32_t w) { ActiveLineKernels().pair_2vuy_BGRA(d, s, w); }
void ConvertLine_YUY2_BGRA(void* d, const void* s, std::int32_t w) { ActiveLineKernels().pair_YUY2_BGRA(d, s, w); }
void ConvertLine_2vuy_RGBA(void* d, const void* s, std::int32_t w) { ActiveLineKernels().pair_2vuy_RGBA(d, s, w); }
// The conversions from BGRA to 4:2:2 have no entry in the kernel set, so forcing a set does not
// change them.
void ConvertLine_BGRA_2vuy601(void* d, const void* s, std::int32_t w) { BGRATo2vuy(kBt601Matrix, d, s, w); }
void ConvertLine_BGRA_2vuy709(void* d, const void* s, std::int32_t w) { BGRATo2vuy(kBt709Matrix, d, s, w); }
void ConvertLine_v210_2vuy(void* d, const void* s, std::int32_t w) { ActiveLineKernels().v210_2vuy(d, s, w); }
void ConvertLine_v210_YUY2(void* d, const void* s, std::int32_t w) { ActiveLineKernels().v210_YUY2(d, s, w); }
void ConvertLine_2vuy_v210(void* d, const void* s, std::int32_t w) { To422V210(d, s, w, false); }
void ConvertLine_YUY2_v210(void* d, const void* s, std::int32_t w) { To422V210(d, s, w, true); }

void ConvertLine_Shuffle4(void* d, const void* s, std::int32_t w, const std::int32_t map[4]) {
  if (w > 0) ActiveLineKernels().shuffle4(d, s, w, map);
}

namespace {

// R, G and B fill bits 31..22, 21..12 and 11..2 of the word, and each shift brings the top 8 bits
// of a field down to a byte. Bits 1 and 0 are ignored and alpha becomes 255.
void R10kToBGRA(void* destination, const void* source, std::int32_t width, bool big_endian) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 4) {
    const u32 w = big_endian ? LoadBE32(s) : LoadLE32(s);
    d[0] = static_cast<u8>(w >> 4);
    d[1] = static_cast<u8>(w >> 14);
    d[2] = static_cast<u8>(w >> 24);
    d[3] = 255;
  }
}

void BGRAToR10k(void* destination, const void* source, std::int32_t width, bool big_endian) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 4) {
    // Each byte goes in the top 8 bits of its field and the low two stay zero, so 255 becomes
    // 1020, not 1023. R10kToBGRA recovers the same colour bytes, but the source alpha is lost.
    const u32 w = u32{s[2]} << 24 | u32{s[1]} << 14 | u32{s[0]} << 4;
    if (big_endian) {
      StoreBE32(d, w);
    } else {
      StoreLE32(d, w);
    }
  }
}

// Float pixels with R, G, B, A at float positions ir, ig, ib, ia.
void FloatToBGRA(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 16, d += 4) {
    d[0] = FloatTo8(LoadFloat(s + 4 * idx[2]));
    d[1] = FloatTo8(LoadFloat(s + 4 * idx[1]));
    d[2] = FloatTo8(LoadFloat(s + 4 * idx[0]));
    d[3] = FloatTo8(LoadFloat(s + 4 * idx[3]));
  }
}

// Takes all 10 bits from the float, so 1.0 gives 1023, where going through 8-bit BGRA would give
// 1020. Alpha is not read.
void FloatToR10k(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 16, d += 4) {
    const u32 w = FloatTo10(LoadFloat(s + 4 * idx[0])) << 22 | FloatTo10(LoadFloat(s + 4 * idx[1])) << 12 |
                  FloatTo10(LoadFloat(s + 4 * idx[2])) << 2;
    StoreLE32(d, w);
  }
}

// BGRA is read in reverse for R, G, B, and idx says where each component goes. The output is four
// times as wide as the input, so the rows must not overlap.
void BGRAToFloat(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 16) {
    StoreFloat(d + 4 * idx[0], s[2] * kInv255);
    StoreFloat(d + 4 * idx[1], s[1] * kInv255);
    StoreFloat(d + 4 * idx[2], s[0] * kInv255);
    StoreFloat(d + 4 * idx[3], s[3] * kInv255);
  }
}

void Wide16ToBGRA(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 8, d += 4) {
    d[0] = Decode16To8(LoadLE16(s + 2 * idx[2]));
    d[1] = Decode16To8(LoadLE16(s + 2 * idx[1]));
    d[2] = Decode16To8(LoadLE16(s + 2 * idx[0]));
    d[3] = Decode16To8(LoadLE16(s + 2 * idx[3]));
  }
}

void Wide16ToR10k(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 8, d += 4) {
    const u32 w = Decode16To10(LoadLE16(s + 2 * idx[0])) << 22 | Decode16To10(LoadLE16(s + 2 * idx[1])) << 12 |
                  Decode16To10(LoadLE16(s + 2 * idx[2])) << 2;
    StoreLE32(d, w);
  }
}

// Every 8-bit value survives the trip through Encode8To16 and Decode16To8: 128 is stored as 16448,
// which shifts back to 128, and 255 is stored as 32768, which saturates to 255.
void BGRAToWide16(void* destination, const void* source, std::int32_t width, const int idx[4]) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 8) {
    StoreLE16(d + 2 * idx[0], Encode8To16(s[2]));
    StoreLE16(d + 2 * idx[1], Encode8To16(s[1]));
    StoreLE16(d + 2 * idx[2], Encode8To16(s[0]));
    StoreLE16(d + 2 * idx[3], Encode8To16(s[3]));
  }
}

// Positions of R, G, B, A.
constexpr int kBGRFOrder[4] = {2, 1, 0, 3};
// Entries count components, not bytes; the loops multiply them by 4 for floats and by 2 for 16-bit
// words. Here alpha is first, which serves A64B as well as FRGB, while the other order serves BGRF
// and B64A.
constexpr int kFRGBOrder[4] = {1, 2, 3, 0};

}  // namespace

void ConvertLine_R10k_BGRA(void* d, const void* s, std::int32_t w) { R10kToBGRA(d, s, w, true); }
void ConvertLine_r10k_BGRA(void* d, const void* s, std::int32_t w) { R10kToBGRA(d, s, w, false); }
void ConvertLine_BGRA_R10k(void* d, const void* s, std::int32_t w) { BGRAToR10k(d, s, w, true); }
void ConvertLine_BGRA_r10k(void* d, const void* s, std::int32_t w) { BGRAToR10k(d, s, w, false); }

void ConvertLine_b48r_BGRA(void* destination, const void* source, std::int32_t width) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 6, d += 4) {
    // Components are little-endian 16-bit words in R, G, B order, so bytes 1, 3 and 5 are their
    // high bytes. The low bytes are dropped without rounding.
    d[0] = s[5];
    d[1] = s[3];
    d[2] = s[1];
    d[3] = 255;
  }
}

void ConvertLine_BGRA_b48r(void* destination, const void* source, std::int32_t width) {
  const u8* s = Bytes(source);
  u8* d = Bytes(destination);
  for (std::int32_t x = 0; x < width; ++x, s += 4, d += 6) {
    // The byte becomes the high half of the word and the low half is zero: 0x80 is stored as 00
    // 80. This uses the full 16-bit range, unlike the 0 to 32768 scale of A64B and B64A.
    StoreLE16(d, u32{s[2]} << 8);
    StoreLE16(d + 2, u32{s[1]} << 8);
    StoreLE16(d + 4, u32{s[0]} << 8);
  }
}

void ConvertLine_BGRF_BGRA(void* d, const void* s, std::int32_t w) { FloatToBGRA(d, s, w, kBGRFOrder); }
void ConvertLine_FRGB_BGRA(void* d, const void* s, std::int32_t w) { FloatToBGRA(d, s, w, kFRGBOrder); }
void ConvertLine_BGRF_r10k(void* d, const void* s, std::int32_t w) { FloatToR10k(d, s, w, kBGRFOrder); }
void ConvertLine_FRGB_r10k(void* d, const void* s, std::int32_t w) { FloatToR10k(d, s, w, kFRGBOrder); }
void ConvertLine_BGRA_BGRF(void* d, const void* s, std::int32_t w) { BGRAToFloat(d, s, w, kBGRFOrder); }
void ConvertLine_BGRA_FRGB(void* d, const void* s, std::int32_t w) { BGRAToFloat(d, s, w, kFRGBOrder); }
void ConvertLine_A64B_BGRA(void* d, const void* s, std::int32_t w) { Wide16ToBGRA(d, s, w, kFRGBOrder); }
void ConvertLine_B64A_BGRA(void* d, const void* s, std::int32_t w) { Wide16ToBGRA(d, s, w, kBGRFOrder); }
void ConvertLine_A64B_r10k(void* d, const void* s, std::int32_t w) { Wide16ToR10k(d, s, w, kFRGBOrder); }
void ConvertLine_B64A_r10k(void* d, const void* s, std::int32_t w) { Wide16ToR10k(d, s, w, kBGRFOrder); }
void ConvertLine_BGRA_A64B(void* d, const void* s, std::int32_t w) { BGRAToWide16(d, s, w, kFRGBOrder); }
void ConvertLine_BGRA_B64A(void* d, const void* s, std::int32_t w) { BGRAToWide16(d, s, w, kBGRFOrder); }

// A yuv2 row has luma at even bytes. The two flags describe the source order and whether to
// exchange neighbours, so here Y at byte 0 lands at byte 1 of the 2vuy row.
void ConvertLine_yuv2_2vuy(void* d, const void* s, std::int32_t w) {
  const ColourTables& t = GetColourTables();
  Map422(d, s, w, t.luma_compress.table8.data(), t.chroma_compress_signed.data(), true, true);
}
void ConvertLine_yuv2_YUY2(void* d, const void* s, std::int32_t w) {
  const ColourTables& t = GetColourTables();
  Map422(d, s, w, t.luma_compress.table8.data(), t.chroma_compress_signed.data(), true, false);
}
// The source has chroma first, so byte 0 goes through the chroma table and is written to byte 1,
// leaving luma in front.
void ConvertLine_2vuy_yuv2(void* d, const void* s, std::int32_t w) {
  const ColourTables& t = GetColourTables();
  Map422(d, s, w, t.luma_expand.table8.data(), t.chroma_expand_signed.data(), false, true);
}
void ConvertLine_YUY2_yuv2(void* d, const void* s, std::int32_t w) {
  const ColourTables& t = GetColourTables();
  Map422(d, s, w, t.luma_expand.table8.data(), t.chroma_expand_signed.data(), true, false);
}

const LineKernelSet& ScalarLineKernels() {
  // The entries are matched to the members of LineKernelSet by position. Several share one
  // signature, so two of them exchanged would still compile and would silently swap formats or
  // channels.
  static const LineKernelSet set = {"scalar",
                                    ScalarV210_2vuy,
                                    ScalarV210_YUY2,
                                    Pairs422ToBGRA<0, 1, 2, 3>,
                                    Pairs422ToBGRA<1, 0, 3, 2>,
                                    Pairs422ToBGRA<0, 1, 2, 3, true>,
                                    ScalarV210ToPixels<false>,
                                    ScalarV210ToPixels<true>,
                                    ScalarShuffle4};
  return set;
}

// Returned without a processor test, unlike the sets below, because SSE2 is part of every x86-64
// processor.
const LineKernelSet* Sse2LineKernels() { return &kSse2LineKernels; }

const LineKernelSet* Avx2LineKernels() {
  // Checked here, in code built for the baseline: the AVX2 set is not touched otherwise.
  return __builtin_cpu_supports("avx2") ? &kAvx2LineKernels : nullptr;
}

const LineKernelSet* Avx512LineKernels() {
  // Every extension its units are built for (streams/CMakeLists.txt).
  const bool ok = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  return ok ? &kAvx512LineKernels : nullptr;
}

// Needs everything the AVX-512 set needs and VBMI as well, so a null from Avx512LineKernels()
// rules this set out too.
const LineKernelSet* Avx512VbmiLineKernels() {
  return Avx512LineKernels() != nullptr && __builtin_cpu_supports("avx512vbmi") ? &kAvx512VbmiLineKernels : nullptr;
}

namespace {
// Not owned, so a forced set must outlive its use. It is a plain pointer without synchronisation:
// change it only while no other thread is converting rows.
const LineKernelSet* gForcedLineKernels = nullptr;
}  // namespace

const LineKernelSet& ActiveLineKernels() {
  // The choice runs once, on the first call, and goes from the most demanding set to the least, as
  // a processor that supports a later one in the list may support an earlier one too.
  static const LineKernelSet* const best = [] {
    if (const LineKernelSet* k = Avx512VbmiLineKernels()) return k;
    if (const LineKernelSet* k = Avx512LineKernels()) return k;
    if (const LineKernelSet* k = Avx2LineKernels()) return k;
    if (const LineKernelSet* k = Sse2LineKernels()) return k;
    return &ScalarLineKernels();
  }();
  return gForcedLineKernels != nullptr ? *gForcedLineKernels : *best;
}

// Null returns to the automatic choice. The processor is not checked here, so pass a set obtained
// from the functions above: they give null for an unsupported set, which then selects the best one
// instead of failing on an illegal instruction.
void ForceLineKernels(const LineKernelSet* set) { gForcedLineKernels = set; }
