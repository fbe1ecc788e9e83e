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

// Values come as the float 2^23 + value (the byte under the mantissa of 2^23), which takes
// no conversion: subtracting 2^23 + k gives value - k exactly, as converting the value and
// subtracting k do.
constexpr float kTwo23 = 8388608.0f;
__m256 BiasedLuma(__m256 y) {
  return _mm256_mul_ps(_mm256_sub_ps(y, _mm256_set1_ps(kTwo23 + 16.0f)), _mm256_set1_ps(kBt601LumaScale));
}
__m256 BiasedChroma(__m256 c, float k) {
  return _mm256_mul_ps(_mm256_sub_ps(c, _mm256_set1_ps(kTwo23 + 128.0f)), _mm256_set1_ps(k));
}

// Byte k of each 32-bit lane as 2^23 + that byte.
template <int kByte>
__m256 LaneByte(__m256i w) {
  constexpr char k = kByte, z = -1;
  const __m256i pick = _mm256_setr_epi8(k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z, k, z, z, z, k + 4,
                                        z, z, z, k + 8, z, z, z, k + 12, z, z, z);
  return _mm256_castsi256_ps(_mm256_or_si256(_mm256_shuffle_epi8(w, pick), _mm256_castps_si256(_mm256_set1_ps(kTwo23))));
}

// Sixteen pixels (eight pairs) as B, G, R, 255 or, with kRGBA, as R, G, B, 255. The pairs sit
// in the lanes in the order 0, 1, 4, 5 | 2, 3, 6, 7, which the packs and the unpack turn into
// pixel order without a permute across the 128-bit lanes.
template <bool kRGBA>
void StorePixels(std::uint8_t* d, __m256 l0, __m256 l1, __m256 cr_r, __m256 cr_g, __m256 cb_g, __m256 cb_b) {
  const __m256i alpha = _mm256_set1_epi32(255);
  // Truncated, then saturated to 0 to 255 by the packs (which equals clamping the float
  // first); per 128-bit lane, the bytes of the first channel of its four pixels, then of G,
  // of the third channel and of alpha.
  const auto planar = [&](__m256 l) {
    const __m256i r = _mm256_cvttps_epi32(_mm256_add_ps(l, cr_r));
    const __m256i g = _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_sub_ps(l, cr_g), cb_g));
    const __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(cb_b, l));
    const __m256i first_g = _mm256_packs_epi32(kRGBA ? r : b, g);
    const __m256i third_a = _mm256_packs_epi32(kRGBA ? b : r, alpha);
    return _mm256_packus_epi16(first_g, third_a);
  };
  const __m256i transpose = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                             13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i even = _mm256_shuffle_epi8(planar(l0), transpose);
  const __m256i odd = _mm256_shuffle_epi8(planar(l1), transpose);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_unpacklo_epi32(even, odd));       // pixels 0 to 7
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_unpackhi_epi32(even, odd));  // 8 to 15
}

template <int kCb, int kY0, int kCr, int kY1, bool kRGBA>
void PairsToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t pairs = width / 2;
  std::int64_t k = 0;
  for (; k + 8 <= pairs; k += 8) {
    // Pairs 0, 1, 4, 5 to the low 128-bit lane, 2, 3, 6, 7 to the high one.
    const __m256i w =
        _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * k)), 0xD8);
    const __m256 cb = LaneByte<kCb>(w), cr = LaneByte<kCr>(w);
    StorePixels<kRGBA>(d + 8 * k, BiasedLuma(LaneByte<kY0>(w)), BiasedLuma(LaneByte<kY1>(w)),
                       BiasedChroma(cr, kBt601CrToR), BiasedChroma(cr, kBt601CrToG), BiasedChroma(cb, kBt601CbToG),
                       BiasedChroma(cb, kBt601CbToB));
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

}  // namespace

const LineKernelSet kAvx2LineKernels = {"avx2",
                                        V210To422<false>,
                                        V210To422<true>,
                                        PairsToPixels<0, 1, 2, 3, false>,
                                        PairsToPixels<1, 0, 3, 2, false>,
                                        PairsToPixels<0, 1, 2, 3, true>,
                                        nullptr,
                                        nullptr,
                                        Shuffle4};
