// AVX-512 (F, BW and VL) forms of the 4:2:2 pair kernels and of v210 straight to BGRA or
// RGBA, built with -mavx512f -mavx512bw -mavx512vl and reached only after the processor was
// checked for them; the other kernels of this set are the AVX2 ones. Same single-precision
// operations in the same order as the scalar kernels, lane by lane; the rest of a row goes
// through the AVX2 set.
// Internal linkage throughout.
#include <immintrin.h>

#include <cstdint>

#include "streams/Bt601Factors.h"
#include "streams/LineKernelsAvx512V210.h"
#include "streams/LineKernelsSimd.h"

#ifdef __AVX512VBMI__
#error "the AVX-512 F and BW set is chosen without VBMI, so its unit may not use it"
#endif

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

// One value of each pair of a v210 block (see LineKernelsAvx512V210.h): the word from the
// two loads, shifted down to the value, which the AND-OR below puts under the mantissa of
// 2^23.
__m512 V210Values(__m512i lo, __m512i hi, const V210Block& b, int c) {
  const __m512i words = _mm512_permutex2var_epi32(lo, _mm512_load_si512(b.index[c]), hi);
  const __m512i value = _mm512_srlv_epi32(words, _mm512_load_si512(b.shift[c]));
  // (value AND 0xFF) OR the bits of 2^23.
  return _mm512_castsi512_ps(
      _mm512_ternarylogic_epi32(value, _mm512_set1_epi32(0xFF), _mm512_castps_si512(_mm512_set1_ps(kTwo23)), 0xEA));
}

template <bool kRGBA>
void V210ToPixels(void* destination, const void* source, std::int32_t width) {
  V210RowToPixels<kRGBA>(destination, source, width, PairsToPixels<0, 1, 2, 3, kRGBA>, V210Values);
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
