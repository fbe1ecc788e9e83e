// AVX-512 VBMI form of v210 straight to BGRA or RGBA, built with -mavx512vbmi beside the
// AVX-512 F, BW and VL flags and reached only after the processor was checked: one byte
// multishift picks each value out of its word, where the F and BW form shifts and masks.
// The other kernels of this set are the AVX-512 ones. Internal linkage throughout.
#include <immintrin.h>

#include <cstdint>

#include "streams/LineKernelsAvx512V210.h"
#include "streams/LineKernelsSimd.h"

#ifndef __AVX512VBMI__
#error "the AVX-512 VBMI set's unit is built for VBMI"
#endif

namespace {

// One value of each pair of a v210 block: the word from the two loads, whose 8 value bits
// the multishift copies into the low byte of the bits of 2^23.
__m512 V210Values(__m512i lo, __m512i hi, const V210Block& b, int c) {
  const __m512i words = _mm512_permutex2var_epi32(lo, _mm512_load_si512(b.index[c]), hi);
  constexpr __mmask64 kLowBytes = 0x1111111111111111ull;  // byte 0 of every 32-bit lane
  return _mm512_castsi512_ps(_mm512_mask_multishift_epi64_epi8(_mm512_castps_si512(_mm512_set1_ps(kTwo23)),
                                                               kLowBytes, _mm512_load_si512(b.qword_bit[c]), words));
}

template <bool kRGBA>
void V210ToPixels(void* destination, const void* source, std::int32_t width) {
  const LineKernel to_pixels = kRGBA ? kAvx512LineKernels.pair_2vuy_RGBA : kAvx512LineKernels.pair_2vuy_BGRA;
  V210RowToPixels<kRGBA>(destination, source, width, to_pixels, V210Values);
}

void V210To2vuy(void* d, const void* s, std::int32_t w) { kAvx512LineKernels.v210_2vuy(d, s, w); }
void V210ToYUY2(void* d, const void* s, std::int32_t w) { kAvx512LineKernels.v210_YUY2(d, s, w); }
void Pairs2vuyToBGRA(void* d, const void* s, std::int32_t w) { kAvx512LineKernels.pair_2vuy_BGRA(d, s, w); }
void PairsYUY2ToBGRA(void* d, const void* s, std::int32_t w) { kAvx512LineKernels.pair_YUY2_BGRA(d, s, w); }
void Pairs2vuyToRGBA(void* d, const void* s, std::int32_t w) { kAvx512LineKernels.pair_2vuy_RGBA(d, s, w); }
void Shuffle4(void* d, const void* s, std::int32_t w, const std::int32_t map[4]) {
  kAvx512LineKernels.shuffle4(d, s, w, map);
}

}  // namespace

const LineKernelSet kAvx512VbmiLineKernels = {"avx512vbmi",   V210To2vuy,          V210ToYUY2,
                                              Pairs2vuyToBGRA, PairsYUY2ToBGRA,     Pairs2vuyToRGBA,
                                              V210ToPixels<false>, V210ToPixels<true>, Shuffle4};
