// v210 straight to BGRA or RGBA in AVX-512 registers, shared by the AVX-512 kernel sets.
// Each set's translation unit, built for its own instruction set, includes it after
// <immintrin.h> and supplies how one value of each pair is picked out of the words; all of
// it has internal linkage, so that every unit keeps its own copy. The arithmetic is the
// scalar kernels': the same single-precision operations in the same order, lane by lane.
//
// A row goes 96 pixels (16 groups, 256 source bytes) an iteration, in three blocks of 32
// pixels. A block's 16 pairs take their values from 22 consecutive words, which two
// overlapping 64-byte loads hold (words 0 to 15 and 6 to 21). The pairs sit in the lanes in
// the order that the packs and the unpack below turn into pixel order (lane 4q + r holds pair
// 2q + r for r < 2 and pair 8 + 2q + r - 2 otherwise), so that no permute across 128-bit lanes
// is needed on the way out. The pixels past the last whole iteration go through the set's
// v210-to-2vuy and pair kernels.
#pragma once

// The units are built for exactly the extensions Avx512LineKernels checks: AVX2 and AVX-512
// F, BW and VL (VBMI as its set decides). An extension the dispatch does not check may not be
// enabled, nor one it checks left out.
#if !defined(__AVX2__) || !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VL__)
#error "an AVX-512 kernel unit is built without an extension its dispatch checks"
#endif
#if defined(__AVX512DQ__) || defined(__AVX512CD__) || defined(__AVX512IFMA__) || defined(__AVX512VBMI2__) || \
    defined(__AVX512VNNI__) || defined(__AVX512BITALG__) || defined(__AVX512VPOPCNTDQ__) ||               \
    defined(__AVX512BF16__) || defined(__AVX512FP16__)
#error "an AVX-512 kernel unit is built for an extension its dispatch does not check"
#endif

#include <cstdint>

#include "streams/Bt601Factors.h"
#include "streams/LineKernelsSimd.h"

namespace {

struct V210Block {
  alignas(64) std::int32_t index[4][16];       // word of Cb, Y0, Cr, Y1 among the two loads
  alignas(64) std::int32_t shift[4][16];       // the value's lowest bit in its word
  alignas(64) std::int32_t qword_bit[4][16];   // the same within the lane's 64-bit element
};

// Block j of an iteration starts at value 64j, in word 21j.
constexpr V210Block MakeV210Block(int j) {
  V210Block b{};
  for (int lane = 0; lane < 16; ++lane) {
    const int q = lane / 4, r = lane % 4;
    const int pair = r < 2 ? 2 * q + r : 8 + 2 * q + (r - 2);
    for (int c = 0; c < 4; ++c) {
      const int value = 64 * j + 4 * pair + c;
      const int word = value / 3 - 21 * j;               // 0 to 21
      b.index[c][lane] = word < 16 ? word : word + 10;  // words 16 to 21 from the second load
      b.shift[c][lane] = 10 * (value % 3) + 2;          // the top 8 of the 10 bits
      b.qword_bit[c][lane] = b.shift[c][lane] + 32 * (lane % 2);
    }
  }
  return b;
}

constexpr V210Block kV210Blocks[3] = {MakeV210Block(0), MakeV210Block(1), MakeV210Block(2)};

// The values come as the float 2^23 + value (the 8 bits under the mantissa of 2^23), which
// takes no conversion: subtracting 2^23 + k gives value - k exactly, as converting the value
// and subtracting k do.
constexpr float kTwo23 = 8388608.0f;
__m512 BiasedLuma(__m512 y) {
  return _mm512_mul_ps(_mm512_sub_ps(y, _mm512_set1_ps(kTwo23 + 16.0f)), _mm512_set1_ps(kBt601LumaScale));
}
__m512 BiasedChroma(__m512 c, float k) {
  return _mm512_mul_ps(_mm512_sub_ps(c, _mm512_set1_ps(kTwo23 + 128.0f)), _mm512_set1_ps(k));
}

// The 32 pixels of one block, from the 22 words at `s`. `values` (lo, hi, block, c) gives
// value c (Cb, Y0, Cr, Y1) of every pair as 2^23 + value.
template <bool kRGBA, class Values>
[[gnu::always_inline]] inline void V210BlockToPixels(std::uint8_t* d, const std::uint8_t* s, const V210Block& b,
                                                     Values values) {
  const __m512i lo = _mm512_loadu_si512(s);
  const __m512i hi = _mm512_loadu_si512(s + 24);
  const __m512 l0 = BiasedLuma(values(lo, hi, b, 1));
  const __m512 l1 = BiasedLuma(values(lo, hi, b, 3));
  const __m512 cb = values(lo, hi, b, 0);
  const __m512 cr = values(lo, hi, b, 2);
  const __m512 cr_r = BiasedChroma(cr, kBt601CrToR), cr_g = BiasedChroma(cr, kBt601CrToG);
  const __m512 cb_g = BiasedChroma(cb, kBt601CbToG), cb_b = BiasedChroma(cb, kBt601CbToB);
  const __m512i alpha = _mm512_set1_epi32(255);
  // The even (or odd) pixels of the pairs: truncated, then saturated to 0 to 255 by the packs
  // (which equals clamping the float first); per 128-bit lane, the bytes of the first channel
  // of its four pixels, then of G, of the third channel and of alpha.
  const auto planar = [&](__m512 l) {
    const __m512i r = _mm512_cvttps_epi32(_mm512_add_ps(l, cr_r));
    const __m512i g = _mm512_cvttps_epi32(_mm512_sub_ps(_mm512_sub_ps(l, cr_g), cb_g));
    const __m512i bl = _mm512_cvttps_epi32(_mm512_add_ps(cb_b, l));
    const __m512i first_g = _mm512_packs_epi32(kRGBA ? r : bl, g);
    const __m512i third_a = _mm512_packs_epi32(kRGBA ? bl : r, alpha);
    return _mm512_packus_epi16(first_g, third_a);
  };
  // Each lane's four planar pixels to four whole ones, then even and odd side by side.
  const __m512i transpose =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  const __m512i even = _mm512_shuffle_epi8(planar(l0), transpose);
  const __m512i odd = _mm512_shuffle_epi8(planar(l1), transpose);
  _mm512_storeu_si512(d, _mm512_unpacklo_epi32(even, odd));       // pixels 0 to 15
  _mm512_storeu_si512(d + 64, _mm512_unpackhi_epi32(even, odd));  // pixels 16 to 31
}

// A whole row; `to_pixels` is the set's 2vuy-to-BGRA (or -RGBA) kernel for the last pixels.
template <bool kRGBA, class Values>
void V210RowToPixels(void* destination, const void* source, std::int32_t width, LineKernel to_pixels,
                     Values values) {
  if (width <= 0) return;
  const auto* s = static_cast<const std::uint8_t*>(source);
  auto* d = static_cast<std::uint8_t*>(destination);
  std::int32_t x = 0;
  for (; x + 96 <= width; x += 96, s += 256, d += 384) {
    V210BlockToPixels<kRGBA>(d, s, kV210Blocks[0], values);
    V210BlockToPixels<kRGBA>(d + 128, s + 84, kV210Blocks[1], values);
    V210BlockToPixels<kRGBA>(d + 256, s + 168, kV210Blocks[2], values);
  }
  // The last pixels, from a group boundary, in two steps.
  if (x < width) V210ThroughChunks(kAvx2LineKernels.v210_2vuy, to_pixels, d, s, width - x);
}

}  // namespace
