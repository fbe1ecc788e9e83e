// SSE2 forms of the hot kernels (the x86-64 baseline). They give the scalar kernels' bytes:
// the same single-precision operations in the same order, lane by lane; the rest of a row
// goes through the scalar kernels.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "streams/Bt601Factors.h"
#include "streams/LineKernelsSimd.h"

namespace {

using u8 = std::uint8_t;

// The top 8 bits of the three 10-bit values of each 32-bit lane, as bytes 0 to 2 of the lane.
__m128i V210Lanes(__m128i w) {
  const __m128i m0 = _mm_set1_epi32(0xFF);
  const __m128i m1 = _mm_set1_epi32(0xFF00);
  const __m128i m2 = _mm_set1_epi32(0xFF0000);
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 2), m0), _mm_and_si128(_mm_srli_epi32(w, 4), m1)),
                      _mm_and_si128(_mm_srli_epi32(w, 6), m2));
}

// One 16-byte group of six pixels to its 12 bytes of 4:2:2 (bytes 12 to 15 zero).
template <bool kSwap>
__m128i V210Group(__m128i w) {
  const __m128i v = V210Lanes(w);
  const __m128i lo24 = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
  const __m128i hi24 = _mm_set_epi32(0xFFFF, static_cast<int>(0xFF000000u), 0xFFFF, static_cast<int>(0xFF000000u));
  // Each 64-bit half: its two lanes' 3 bytes side by side (6 bytes).
  const __m128i t = _mm_or_si128(_mm_and_si128(v, lo24), _mm_and_si128(_mm_srli_epi64(v, 8), hi24));
  const __m128i lo64 = _mm_set_epi32(0, 0, -1, -1);
  __m128i r = _mm_or_si128(_mm_and_si128(t, lo64), _mm_srli_si128(_mm_andnot_si128(lo64, t), 2));
  if (kSwap) r = _mm_or_si128(_mm_slli_epi16(r, 8), _mm_srli_epi16(r, 8));
  return r;
}

template <bool kSwap>
void V210To422(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t groups = width / 6;
  const std::int64_t out_bytes = 2 * std::int64_t{width};
  std::int64_t g = 0;
  // A full 16-byte store while 4 bytes of the row remain past the group's 12.
  for (; g < groups && 12 * g + 16 <= out_bytes; ++g) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12 * g),
                     V210Group<kSwap>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * g))));
  }
  for (; g < groups; ++g) {
    const __m128i r = V210Group<kSwap>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * g)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 12 * g), r);
    const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
    std::memcpy(d + 12 * g + 8, &last, 4);
  }
  const LineKernel tail = kSwap ? ScalarLineKernels().v210_YUY2 : ScalarLineKernels().v210_2vuy;
  tail(d + 12 * groups, s + 16 * groups, static_cast<std::int32_t>(width - 6 * groups));
}

__m128 Luma(__m128i y) { return _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(y), _mm_set1_ps(16.0f)), _mm_set1_ps(kBt601LumaScale)); }
__m128 Chroma(__m128i c, float k) {
  return _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(c), _mm_set1_ps(128.0f)), _mm_set1_ps(k));
}

// One channel of the even and of the odd pixels as 16-bit values: truncated, then saturated
// to 0 to 255 by the packs below, which equals clamping the float to 0 to 255 first (every
// value lies well within the 16-bit range).
__m128i Channel16(__m128 even, __m128 odd) { return _mm_packs_epi32(_mm_cvttps_epi32(even), _mm_cvttps_epi32(odd)); }

// Eight pixels (four pairs) from luma and shared chroma, stored as B, G, R, 255 or, with
// kRGBA, as R, G, B, 255.
template <bool kRGBA>
void StorePixels(std::uint8_t* d, __m128 l0, __m128 l1, __m128 cr_r, __m128 cr_g, __m128 cb_g, __m128 cb_b) {
  const __m128i r = Channel16(_mm_add_ps(l0, cr_r), _mm_add_ps(l1, cr_r));
  const __m128i g = Channel16(_mm_sub_ps(_mm_sub_ps(l0, cr_g), cb_g), _mm_sub_ps(_mm_sub_ps(l1, cr_g), cb_g));
  const __m128i b = Channel16(_mm_add_ps(cb_b, l0), _mm_add_ps(cb_b, l1));
  const __m128i alpha = _mm_set1_epi16(255);
  // Bytes: first channel of pixels 0 2 4 6 1 3 5 7, then the third; G, then alpha.
  const __m128i first_third = kRGBA ? _mm_packus_epi16(r, b) : _mm_packus_epi16(b, r);
  const __m128i g_a = _mm_packus_epi16(g, alpha);
  const __m128i lo = _mm_unpacklo_epi8(first_third, g_a);  // first, G of pixels 0 2 4 6 1 3 5 7
  const __m128i hi = _mm_unpackhi_epi8(first_third, g_a);  // third, alpha
  const __m128i even = _mm_unpacklo_epi16(lo, hi);         // pixels 0 2 4 6
  const __m128i odd = _mm_unpackhi_epi16(lo, hi);          // pixels 1 3 5 7
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi32(even, odd));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi32(even, odd));
}

// kCb, kY0, kCr, kY1: byte positions within a pair.
template <int kCb, int kY0, int kCr, int kY1, bool kRGBA>
void PairsToPixels(void* destination, const void* source, std::int32_t width) {
  if (width <= 0) return;
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const std::int64_t pairs = width / 2;
  const __m128i mask = _mm_set1_epi32(0xFF);
  std::int64_t k = 0;
  for (; k + 4 <= pairs; k += 4) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * k));
    const __m128i cb = _mm_and_si128(_mm_srli_epi32(w, 8 * kCb), mask);
    const __m128i y0 = _mm_and_si128(_mm_srli_epi32(w, 8 * kY0), mask);
    const __m128i cr = _mm_and_si128(_mm_srli_epi32(w, 8 * kCr), mask);
    const __m128i y1 = _mm_and_si128(_mm_srli_epi32(w, 8 * kY1), mask);
    StorePixels<kRGBA>(d + 8 * k, Luma(y0), Luma(y1), Chroma(cr, kBt601CrToR), Chroma(cr, kBt601CrToG),
                       Chroma(cb, kBt601CbToG), Chroma(cb, kBt601CbToB));
  }
  const LineKernelSet& scalar = ScalarLineKernels();
  const LineKernel tail = kRGBA ? scalar.pair_2vuy_RGBA : (kCb == 0 ? scalar.pair_2vuy_BGRA : scalar.pair_YUY2_BGRA);
  tail(d + 8 * k, s + 4 * k, static_cast<std::int32_t>(width - 2 * k));
}

// Exchanges bytes 0 and 2 of every pixel (map 2, 1, 0, 3); other maps go to the scalar form.
void Shuffle4(void* destination, const void* source, std::int32_t width, const std::int32_t map[4]) {
  if (width <= 0) return;
  const bool swap_rb = map[0] == 2 && map[1] == 1 && map[2] == 0 && map[3] == 3;
  if (!swap_rb) {
    ScalarLineKernels().shuffle4(destination, source, width, map);
    return;
  }
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i third = _mm_set1_epi32(0xFF0000);
  std::int64_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
    const __m128i q = _mm_or_si128(_mm_and_si128(p, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                                        _mm_and_si128(_mm_slli_epi32(p, 16), third)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), q);
  }
  ScalarLineKernels().shuffle4(d + 4 * x, s + 4 * x, static_cast<std::int32_t>(width - x), map);
}

}  // namespace

const LineKernelSet kSse2LineKernels = {"sse2",
                                        V210To422<false>,
                                        V210To422<true>,
                                        PairsToPixels<0, 1, 2, 3, false>,
                                        PairsToPixels<1, 0, 3, 2, false>,
                                        PairsToPixels<0, 1, 2, 3, true>,
                                        nullptr,
                                        nullptr,
                                        Shuffle4};
