// Line kernels: each converts one row of `width` pixels from one catalogue layout into
// another and reads and writes only the bytes of that row. A width of 0 or less does
// nothing. The 4:2:2 and range kernels read the colour tables (built on first use).
//
// Odd widths of 8-bit 4:2:2 rows: the last pixel stands alone in its two bytes (Cb, Y in
// `2vuy`; Y, Cb in `YUY2`). It is decoded with neutral Cr (128) and encoded from its own
// colour. A `v210` row is the same sequence of values as the `2vuy` row of its width, packed
// three to a word: a row of w pixels holds 2w values in ceil(2w / 3) words.
#pragma once

#include <cstdint>

using LineKernel = void (*)(void* destination, const void* source, std::int32_t width);

// Bytes that a `v210` row of `width` pixels occupies (16 per whole group of 6 pixels, plus
// the words of the partial group); 0 for a width of 0 or less.
std::int64_t V210LineBytes(std::int32_t width);

// Copies `bytes` bytes.
void ConvertLine_Copy(void* destination, const void* source, std::int32_t bytes);

// Two BT.601 pixels (B, G, R, 255) from one pair (Y0, Cb, Y1, Cr).
void ConvertYCbCrPairToBGRA(std::uint8_t* destination, std::uint8_t y0, std::uint8_t cb, std::uint8_t y1,
                            std::uint8_t cr);

void ConvertLine_2vuy_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_YUY2_BGRA(void* destination, const void* source, std::int32_t width);
// ConvertLine_2vuy_BGRA with R and B exchanged: the bytes of that kernel followed by the
// BGRA to RGBA shuffle, in one pass.
void ConvertLine_2vuy_RGBA(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_2vuy601(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_2vuy709(void* destination, const void* source, std::int32_t width);
void ConvertLine_v210_2vuy(void* destination, const void* source, std::int32_t width);
void ConvertLine_v210_YUY2(void* destination, const void* source, std::int32_t width);
void ConvertLine_2vuy_v210(void* destination, const void* source, std::int32_t width);
void ConvertLine_YUY2_v210(void* destination, const void* source, std::int32_t width);
void ConvertLine_R10k_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_r10k_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_R10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_r10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_b48r_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_b48r(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRF_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_FRGB_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRF_r10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_FRGB_r10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_BGRF(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_FRGB(void* destination, const void* source, std::int32_t width);
void ConvertLine_A64B_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_B64A_BGRA(void* destination, const void* source, std::int32_t width);
void ConvertLine_A64B_r10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_B64A_r10k(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_A64B(void* destination, const void* source, std::int32_t width);
void ConvertLine_BGRA_B64A(void* destination, const void* source, std::int32_t width);
void ConvertLine_yuv2_2vuy(void* destination, const void* source, std::int32_t width);
void ConvertLine_yuv2_YUY2(void* destination, const void* source, std::int32_t width);
void ConvertLine_2vuy_yuv2(void* destination, const void* source, std::int32_t width);
void ConvertLine_YUY2_yuv2(void* destination, const void* source, std::int32_t width);

// 8-bit RGB with 4 bytes a pixel: destination byte k of each pixel takes source byte map[k]
// (each entry 0 to 3).
void ConvertLine_Shuffle4(void* destination, const void* source, std::int32_t width, const std::int32_t map[4]);

// The kernels that have vectorised forms, one set per instruction-set level. Every set gives
// the same bytes as the scalar set.
struct LineKernelSet {
  const char* name;
  LineKernel v210_2vuy;
  LineKernel v210_YUY2;
  LineKernel pair_2vuy_BGRA;
  LineKernel pair_YUY2_BGRA;
  LineKernel pair_2vuy_RGBA;  // as pair_2vuy_BGRA with R and B exchanged
  // The bytes of v210_2vuy followed by pair_2vuy_BGRA (pair_2vuy_RGBA) in one pass with no
  // 4:2:2 row in between; null in a set without such a form, whose callers run the two.
  LineKernel v210_BGRA;
  LineKernel v210_RGBA;
  void (*shuffle4)(void* destination, const void* source, std::int32_t width, const std::int32_t map[4]);
};

const LineKernelSet& ScalarLineKernels();
// Null when the build or the processor lacks the instruction set.
const LineKernelSet* Sse2LineKernels();
const LineKernelSet* Avx2LineKernels();
// AVX-512 (F, BW and VL) pair and v210-to-pixel kernels, the other kernels as AVX2.
const LineKernelSet* Avx512LineKernels();
// AVX-512 VBMI v210-to-pixel kernels, the other kernels as AVX-512.
const LineKernelSet* Avx512VbmiLineKernels();
// The set every ConvertLine_ function runs: the fastest set the processor runs, chosen once,
// unless ForceLineKernels chose another.
const LineKernelSet& ActiveLineKernels();
// Makes `set` the active set, or with null the processor's choice again. For benchmarks and
// tests that compare the sets through the frame converters; call it while no conversion
// runs.
void ForceLineKernels(const LineKernelSet* set);
