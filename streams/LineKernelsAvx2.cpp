// AVX2 forms of the hot kernels, built with -mavx2 and reached only after the processor was
// checked. They give the scalar kernels' bytes: the same single-precision operations in the
// same order, lane by lane; the rest of a row goes through the scalar kernels. Everything
// here has internal linkage so that no AVX2 code stands in for a baseline function.
#include <immintrin.h>

#include <cstdint>

#include "streams/Bt601Factors.h"
#include "streams/LineKernelsSimd.h"

namespace {

using u8 = std::uint8_t;

// Two 16-byte groups (one per 128-bit lane) to 24 bytes of 4:2:2 at the bottom.
template <bool kSwap>
__m256i V210Groups(__m256i w) {
  const __m256i m0 = _mm256_set1_epi32(0xFF);
  const __m256i m1 = _mm256_set1_epi32(0xFF00);
  const __m256i m2 = _mm256_set1_epi32(0xFF0000);
  const __m256i v = _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 2), m0), _mm256_and_si256(_mm256_srli_epi32(w, 4), m1)),
      _mm256_and_si256(_mm256_srli_epi32(w, 6), m2));
  // Values f0..f11 of a lane sit at bytes 0 1 2, 4 5 6, 8 9 10, 12 13 14.
  const __m256i pack = kSwap ? _mm256_setr_epi8(1, 0, 4, 2, 6, 5, 9, 8, 12, 10, 14, 13, -1, -1, -1, -1, 1, 0, 4, 2, 6,
                                                5, 9, 8, 12, 10, 14, 13, -1, -1, -1, -1)
                             : _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                                6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_shuffle_epi8(v, pack);
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

template <bool kSwap>
void V210To422(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t groups = width / 6;
  const std::int64_t out_bytes = 2 * std::int64_t{width};
  std::int64_t g = 0;
  // A full 32-byte store while 8 bytes of the row remain past the two groups' 24.
  for (; g + 2 <= groups && 12 * g + 32 <= out_bytes; g += 2) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 12 * g),
                        V210Groups<kSwap>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16 * g))));
  }
  // The last groups through the SSE2 form, which stores no more than the row holds.
  const LineKernel tail = kSwap ? kSse2LineKernels.v210_YUY2 : kSse2LineKernels.v210_2vuy;
  tail(d + 12 * g, s + 16 * g, static_cast<std::int32_t>(width - 6 * g));
}

__m256 Luma(__m256i y) {
  return _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(y), _mm256_set1_ps(16.0f)), _mm256_set1_ps(kBt601LumaScale));
}
__m256 Chroma(__m256i c, float k) {
  return _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(c), _mm256_set1_ps(128.0f)), _mm256_set1_ps(k));
}

// As in the SSE2 form: truncation, then saturation to 0 to 255 by the packs, equals clamping
// the float first.
__m256i Channel16(__m256 even, __m256 odd) {
  return _mm256_packs_epi32(_mm256_cvttps_epi32(even), _mm256_cvttps_epi32(odd));
}

// Sixteen pixels (eight pairs; four per 128-bit lane) as B, G, R, 255 or, with kRGBA, as
// R, G, B, 255.
template <bool kRGBA>
void StorePixels(std::uint8_t* d, __m256 l0, __m256 l1, __m256 cr_r, __m256 cr_g, __m256 cb_g, __m256 cb_b) {
  const __m256i r = Channel16(_mm256_add_ps(l0, cr_r), _mm256_add_ps(l1, cr_r));
  const __m256i g =
      Channel16(_mm256_sub_ps(_mm256_sub_ps(l0, cr_g), cb_g), _mm256_sub_ps(_mm256_sub_ps(l1, cr_g), cb_g));
  const __m256i b = Channel16(_mm256_add_ps(cb_b, l0), _mm256_add_ps(cb_b, l1));
  const __m256i alpha = _mm256_set1_epi16(255);
  const __m256i first_third = kRGBA ? _mm256_packus_epi16(r, b) : _mm256_packus_epi16(b, r);
  const __m256i g_a = _mm256_packus_epi16(g, alpha);
  const __m256i lo = _mm256_unpacklo_epi8(first_third, g_a);
  const __m256i hi = _mm256_unpackhi_epi8(first_third, g_a);
  const __m256i even = _mm256_unpacklo_epi16(lo, hi);
  const __m256i odd = _mm256_unpackhi_epi16(lo, hi);
  const __m256i p0 = _mm256_unpacklo_epi32(even, odd);  // pixels 0-3 | 8-11
  const __m256i p1 = _mm256_unpackhi_epi32(even, odd);  // pixels 4-7 | 12-15
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(p0, p1, 0x31));
}

template <int kCb, int kY0, int kCr, int kY1, bool kRGBA>
void PairsToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t pairs = width / 2;
  const __m256i mask = _mm256_set1_epi32(0xFF);
  std::int64_t k = 0;
  for (; k + 8 <= pairs; k += 8) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * k));
    const __m256i cb = _mm256_and_si256(_mm256_srli_epi32(w, 8 * kCb), mask);
    const __m256i y0 = _mm256_and_si256(_mm256_srli_epi32(w, 8 * kY0), mask);
    const __m256i cr = _mm256_and_si256(_mm256_srli_epi32(w, 8 * kCr), mask);
    const __m256i y1 = _mm256_and_si256(_mm256_srli_epi32(w, 8 * kY1), mask);
    StorePixels<kRGBA>(d + 8 * k, Luma(y0), Luma(y1), Chroma(cr, kBt601CrToR), Chroma(cr, kBt601CrToG),
                       Chroma(cb, kBt601CbToG), Chroma(cb, kBt601CbToB));
  }
  const LineKernelSet& scalar = ScalarLineKernels();
  const LineKernel tail = kRGBA ? scalar.pair_2vuy_RGBA : (kCb == 0 ? scalar.pair_2vuy_BGRA : scalar.pair_YUY2_BGRA);
  tail(d + 8 * k, s + 4 * k, static_cast<std::int32_t>(width - 2 * k));
}

void Shuffle4(void* destination, const void* source, std::int32_t width, const std::int32_t map[4]) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  u8 order[32];
  for (int p = 0; p < 8; ++p) {
    for (int k = 0; k < 4; ++k) order[4 * p + k] = static_cast<u8>(4 * (p % 4) + (map[k] & 3));
  }
  const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order));
  std::int64_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x), _mm256_shuffle_epi8(p, pick));
  }
  ScalarLineKernels().shuffle4(d + 4 * x, s + 4 * x, static_cast<std::int32_t>(width - x), map);
}

template <bool kRGBA>
void V210ToPixels(void* destination, const void* source, std::int32_t width) {
  V210ThroughChunks(V210To422<false>, PairsToPixels<0, 1, 2, 3, kRGBA>, destination, source, width);
}

}  // namespace

const LineKernelSet kAvx2LineKernels = {"avx2",
                                        V210To422<false>,
                                        V210To422<true>,
                                        PairsToPixels<0, 1, 2, 3, false>,
                                        PairsToPixels<1, 0, 3, 2, false>,
                                        PairsToPixels<0, 1, 2, 3, true>,
                                        V210ToPixels<false>,
                                        V210ToPixels<true>,
                                        Shuffle4};
