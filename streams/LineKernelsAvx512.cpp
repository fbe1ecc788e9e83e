// AVX-512 (F and BW) form of the 4:2:2 pair kernels, built with -mavx512f -mavx512bw and
// reached only after the processor was checked; the other kernels of this set are the AVX2
// ones. Same single-precision operations in the same order as the scalar kernels, lane by
// lane; the rest of a row goes through the AVX2 set. Internal linkage throughout.
// GCC 12 takes the placeholder operand of some AVX-512 intrinsics (_mm512_undefined_epi32)
// for an uninitialised variable once they are inlined deep enough.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

#include "streams/Bt601Factors.h"
#include "streams/LineKernelsSimd.h"

namespace {

using u8 = std::uint8_t;

__m512 Luma(__m512i y) {
  return _mm512_mul_ps(_mm512_sub_ps(_mm512_cvtepi32_ps(y), _mm512_set1_ps(16.0f)), _mm512_set1_ps(kBt601LumaScale));
}
__m512 Chroma(__m512i c, float k) {
  return _mm512_mul_ps(_mm512_sub_ps(_mm512_cvtepi32_ps(c), _mm512_set1_ps(128.0f)), _mm512_set1_ps(k));
}
// Truncation, then saturation to 0 to 255 by the packs, equals clamping the float first.
__m512i Channel16(__m512 even, __m512 odd) {
  return _mm512_packs_epi32(_mm512_cvttps_epi32(even), _mm512_cvttps_epi32(odd));
}

// Thirty-two pixels (sixteen pairs, four per 128-bit lane).
template <bool kRGBA>
void StorePixels(u8* d, __m512 l0, __m512 l1, __m512 cr_r, __m512 cr_g, __m512 cb_g, __m512 cb_b) {
  const __m512i r = Channel16(_mm512_add_ps(l0, cr_r), _mm512_add_ps(l1, cr_r));
  const __m512i g =
      Channel16(_mm512_sub_ps(_mm512_sub_ps(l0, cr_g), cb_g), _mm512_sub_ps(_mm512_sub_ps(l1, cr_g), cb_g));
  const __m512i b = Channel16(_mm512_add_ps(cb_b, l0), _mm512_add_ps(cb_b, l1));
  const __m512i alpha = _mm512_set1_epi16(255);
  const __m512i first_third = kRGBA ? _mm512_packus_epi16(r, b) : _mm512_packus_epi16(b, r);
  const __m512i g_a = _mm512_packus_epi16(g, alpha);
  const __m512i lo = _mm512_unpacklo_epi8(first_third, g_a);
  const __m512i hi = _mm512_unpackhi_epi8(first_third, g_a);
  const __m512i even = _mm512_unpacklo_epi16(lo, hi);
  const __m512i odd = _mm512_unpackhi_epi16(lo, hi);
  const __m512i p0 = _mm512_unpacklo_epi32(even, odd);  // pixels 0-3 | 8-11 | 16-19 | 24-27
  const __m512i p1 = _mm512_unpackhi_epi32(even, odd);  // pixels 4-7 | 12-15 | 20-23 | 28-31
  const __m512i first = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
  const __m512i second = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
  _mm512_storeu_si512(d, _mm512_permutex2var_epi64(p0, first, p1));
  _mm512_storeu_si512(d + 64, _mm512_permutex2var_epi64(p0, second, p1));
}

template <int kCb, int kY0, int kCr, int kY1, bool kRGBA>
void PairsToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t pairs = width / 2;
  const __m512i mask = _mm512_set1_epi32(0xFF);
  std::int64_t k = 0;
  for (; k + 16 <= pairs; k += 16) {
    const __m512i w = _mm512_loadu_si512(s + 4 * k);
    const __m512i cb = _mm512_and_si512(_mm512_srli_epi32(w, 8 * kCb), mask);
    const __m512i y0 = _mm512_and_si512(_mm512_srli_epi32(w, 8 * kY0), mask);
    const __m512i cr = _mm512_and_si512(_mm512_srli_epi32(w, 8 * kCr), mask);
    const __m512i y1 = _mm512_and_si512(_mm512_srli_epi32(w, 8 * kY1), mask);
    StorePixels<kRGBA>(d + 8 * k, Luma(y0), Luma(y1), Chroma(cr, kBt601CrToR), Chroma(cr, kBt601CrToG),
                       Chroma(cb, kBt601CbToG), Chroma(cb, kBt601CbToB));
  }
  const LineKernelSet& rest = kAvx2LineKernels;
  const LineKernel tail = kRGBA ? rest.pair_2vuy_RGBA : (kCb == 0 ? rest.pair_2vuy_BGRA : rest.pair_YUY2_BGRA);
  tail(d + 8 * k, s + 4 * k, static_cast<std::int32_t>(width - 2 * k));
}

// v210 straight to pixels, 96 pixels (16 groups, 256 source bytes) an iteration in three
// blocks of 32 pixels. A block's 16 pairs take their values from 22 consecutive words (two
// overlapping 64-byte loads, words 0 to 15 and 6 to 21): each value is picked out of its
// word by a two-register permute, shifted down by its own count and masked to its top 8
// bits. The pairs sit in the lanes in the order that the packs and unpacks below turn into
// pixel order (lane 4q + r holds pair 2q + r for r < 2 and pair 8 + 2q + r - 2 otherwise), so
// that no permute across 128-bit lanes is needed on the way out.
struct V210Block {
  alignas(64) std::int32_t index[4][16];  // word of Cb, Y0, Cr, Y1 among the two loads
  alignas(64) std::int32_t shift[4][16];  // its bit position in the word, plus 2
};

// Block j of an iteration starts at value 64j, in word 21j.
constexpr V210Block MakeV210Block(int j) {
  V210Block b{};
  for (int lane = 0; lane < 16; ++lane) {
    const int q = lane / 4, r = lane % 4;
    const int pair = r < 2 ? 2 * q + r : 8 + 2 * q + (r - 2);
    for (int c = 0; c < 4; ++c) {
      const int value = 64 * j + 4 * pair + c;
      const int word = value / 3 - 21 * j;  // 0 to 21
      b.index[c][lane] = word < 16 ? word : word + 10;  // words 16 to 21 from the second load
      b.shift[c][lane] = 10 * (value % 3) + 2;
    }
  }
  return b;
}

constexpr V210Block kV210Blocks[3] = {MakeV210Block(0), MakeV210Block(1), MakeV210Block(2)};

// Value c of the block's pairs, from the block's two loads, as the float 2^23 + value: the
// 8 bits under the mantissa of 2^23 (one AND-OR in place of a mask and a conversion).
// Subtracting 2^23 + k from it gives value - k exactly, as the conversion and subtracting k
// do.
constexpr float kTwo23 = 8388608.0f;
__m512 V210Values(__m512i lo, __m512i hi, const V210Block& b, int c) {
  const __m512i words = _mm512_permutex2var_epi32(lo, _mm512_load_si512(b.index[c]), hi);
  const __m512i value = _mm512_srlv_epi32(words, _mm512_load_si512(b.shift[c]));
  // (value AND 0xFF) OR the bits of 2^23.
  return _mm512_castsi512_ps(
      _mm512_ternarylogic_epi32(value, _mm512_set1_epi32(0xFF), _mm512_castps_si512(_mm512_set1_ps(kTwo23)), 0xEA));
}
__m512 BiasedLuma(__m512 y) {
  return _mm512_mul_ps(_mm512_sub_ps(y, _mm512_set1_ps(kTwo23 + 16.0f)), _mm512_set1_ps(kBt601LumaScale));
}
__m512 BiasedChroma(__m512 c, float k) {
  return _mm512_mul_ps(_mm512_sub_ps(c, _mm512_set1_ps(kTwo23 + 128.0f)), _mm512_set1_ps(k));
}

// The 32 pixels of one block, from the 22 words at `s`.
template <bool kRGBA>
[[gnu::always_inline]] inline void V210BlockToPixels(u8* d, const u8* s, const V210Block& b) {
  const __m512i lo = _mm512_loadu_si512(s);
  const __m512i hi = _mm512_loadu_si512(s + 24);
  const __m512 l0 = BiasedLuma(V210Values(lo, hi, b, 1));
  const __m512 l1 = BiasedLuma(V210Values(lo, hi, b, 3));
  const __m512 cb = V210Values(lo, hi, b, 0);
  const __m512 cr = V210Values(lo, hi, b, 2);
  const __m512 cr_r = BiasedChroma(cr, kBt601CrToR), cr_g = BiasedChroma(cr, kBt601CrToG);
  const __m512 cb_g = BiasedChroma(cb, kBt601CbToG), cb_b = BiasedChroma(cb, kBt601CbToB);
  const __m512i alpha = _mm512_set1_epi32(255);
  // Per 128-bit lane: words of the first channel and G, then of the third channel and alpha;
  // then bytes first, G, third, alpha of the lane's four pixels.
  const auto planar = [&](__m512 l) {
    const __m512i r = _mm512_cvttps_epi32(_mm512_add_ps(l, cr_r));
    const __m512i g = _mm512_cvttps_epi32(_mm512_sub_ps(_mm512_sub_ps(l, cr_g), cb_g));
    const __m512i bl = _mm512_cvttps_epi32(_mm512_add_ps(cb_b, l));
    const __m512i first_g = _mm512_packs_epi32(kRGBA ? r : bl, g);
    const __m512i third_a = _mm512_packs_epi32(kRGBA ? bl : r, alpha);
    return _mm512_packus_epi16(first_g, third_a);
  };
  const __m512i transpose = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  const __m512i even = _mm512_shuffle_epi8(planar(l0), transpose);
  const __m512i odd = _mm512_shuffle_epi8(planar(l1), transpose);
  _mm512_storeu_si512(d, _mm512_unpacklo_epi32(even, odd));       // pixels 0 to 15
  _mm512_storeu_si512(d + 64, _mm512_unpackhi_epi32(even, odd));  // pixels 16 to 31
}

template <bool kRGBA>
void V210ToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  std::int32_t x = 0;
  for (; x + 96 <= width; x += 96, s += 256, d += 384) {
    V210BlockToPixels<kRGBA>(d, s, kV210Blocks[0]);
    V210BlockToPixels<kRGBA>(d + 128, s + 84, kV210Blocks[1]);
    V210BlockToPixels<kRGBA>(d + 256, s + 168, kV210Blocks[2]);
  }
  // The last pixels, from a group boundary, in two steps.
  const LineKernel to_pixels = kRGBA ? PairsToPixels<0, 1, 2, 3, true> : PairsToPixels<0, 1, 2, 3, false>;
  if (x < width) V210ThroughChunks(kAvx2LineKernels.v210_2vuy, to_pixels, d, s, width - x);
}

void V210To2vuy(void* d, const void* s, std::int32_t w) { kAvx2LineKernels.v210_2vuy(d, s, w); }
void V210ToYUY2(void* d, const void* s, std::int32_t w) { kAvx2LineKernels.v210_YUY2(d, s, w); }
void Shuffle4(void* d, const void* s, std::int32_t w, const std::int32_t map[4]) {
  kAvx2LineKernels.shuffle4(d, s, w, map);
}

}  // namespace

const LineKernelSet kAvx512LineKernels = {"avx512",
                                          V210To2vuy,
                                          V210ToYUY2,
                                          PairsToPixels<0, 1, 2, 3, false>,
                                          PairsToPixels<1, 0, 3, 2, false>,
                                          PairsToPixels<0, 1, 2, 3, true>,
                                          V210ToPixels<false>,
                                          V210ToPixels<true>,
                                          Shuffle4};
