// Frame converters: each converts a block of `height` rows of `width` pixels from one
// catalogue format into another, rows `stride` bytes apart. A width or height of 0 or less
// does nothing and allocates nothing. Some offer the whole block to the accelerator library
// first (one call) and run their own kernels when it is absent or fails.
#pragma once

#include <cstdint>

class DynlibIpp;

using FrameConverter = void (*)(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                                const void* source, std::int32_t source_stride, std::int32_t width,
                                std::int32_t height);
using ShuffleConverter = void (*)(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                                  const void* source, std::int32_t source_stride, std::int32_t width,
                                  std::int32_t height, std::uint8_t alpha, const std::int32_t map[4],
                                  std::int32_t kind);

// 8-bit RGB reordering. Kinds: 1 swaps the bytes of 16-bit words, 2 takes 3-byte pixels to
// 4-byte ones (a map entry of 3 or more marks the position that receives `alpha`), 3 takes 4
// to 3, 4 takes 3 to 3, 5 takes 4 to 4 (destination byte k takes source byte map[k]), 6
// reverses the bytes of 32-bit words; other kinds write nothing.
void ConvertFrame_RGB8Shuffle(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                              const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height,
                              std::uint8_t alpha, const std::int32_t map[4], std::int32_t kind);

#define VYX_FRAME_CONVERTER(name)                                                                           \
  void name(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride, const void* source, \
            std::int32_t source_stride, std::int32_t width, std::int32_t height)

// Each row copies the shorter of the two strides.
VYX_FRAME_CONVERTER(ConvertFrame_Copy);
VYX_FRAME_CONVERTER(ConvertFrame_r10k_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_b48r);
VYX_FRAME_CONVERTER(ConvertFrame_b48r_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_R10k_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_R10k);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_r10k);
VYX_FRAME_CONVERTER(ConvertFrame_v210_YUY2);
VYX_FRAME_CONVERTER(ConvertFrame_v210_2vuy);
VYX_FRAME_CONVERTER(ConvertFrame_YUY2_v210);
VYX_FRAME_CONVERTER(ConvertFrame_2vuy_v210);
VYX_FRAME_CONVERTER(ConvertFrame_BGRF_r10k);
VYX_FRAME_CONVERTER(ConvertFrame_BGRF_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_FRGB_r10k);
VYX_FRAME_CONVERTER(ConvertFrame_FRGB_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_A64B_r10k);
VYX_FRAME_CONVERTER(ConvertFrame_A64B_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_B64A_r10k);
VYX_FRAME_CONVERTER(ConvertFrame_B64A_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_BGRF);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_FRGB);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_A64B);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_B64A);
// Accelerator entry 34, alpha 255; else the BT.601 tables.
VYX_FRAME_CONVERTER(ConvertFrame_2vuy_BGRA);
// v210 to 8-bit 4:2:2 (top 8 bits), then as ConvertFrame_2vuy_BGRA: with the accelerator's
// entry point through a whole 4:2:2 image, else row by row (in one pass where the kernel set
// has a one-pass kernel).
VYX_FRAME_CONVERTER(ConvertFrame_v210_BGRA);
// Accelerator entry 22; else the BT.601 kernel.
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_2vuy601);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_TEXT);
// The YV12 converters have no path of their own: without the accelerator's entry point they
// write nothing (the converter node does not choose them then).
VYX_FRAME_CONVERTER(ConvertFrame_YV12_2vuy);
VYX_FRAME_CONVERTER(ConvertFrame_2vuy_YV12);
VYX_FRAME_CONVERTER(ConvertFrame_YUY2_YV12);
// Taller than 576 rows: BT.709, never accelerated; else ConvertFrame_BGRA_2vuy601.
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_2vuy);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_YUY2);
// Accelerator entry 6, alpha 255; else the BT.601 tables.
VYX_FRAME_CONVERTER(ConvertFrame_YUY2_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_yuv2_2vuy);
VYX_FRAME_CONVERTER(ConvertFrame_yuv2_YUY2);
VYX_FRAME_CONVERTER(ConvertFrame_2vuy_yuv2);
VYX_FRAME_CONVERTER(ConvertFrame_YUY2_yuv2);
VYX_FRAME_CONVERTER(ConvertFrame_yuv2_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_yuv2);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_v210);
VYX_FRAME_CONVERTER(ConvertFrame_BGRA_YV12);
VYX_FRAME_CONVERTER(ConvertFrame_YV12_BGRA);
VYX_FRAME_CONVERTER(ConvertFrame_Swap16);
VYX_FRAME_CONVERTER(ConvertFrame_Swap32);

// Not in the converter table: one-pass forms of a 4:2:2-to-BGRA converter followed by the
// BGRA-to-RGBA shuffle, with the bytes of the two steps run without an accelerator.
VYX_FRAME_CONVERTER(ConvertFrame_v210_RGBA);
VYX_FRAME_CONVERTER(ConvertFrame_2vuy_RGBA);

#undef VYX_FRAME_CONVERTER

// The accelerator entry point without which `converter` writes nothing; -1 for a converter
// that always has its own path.
std::int32_t RequiredAcceleratorEntry(FrameConverter converter);

// The one-pass converter giving the bytes of `first` (run without an accelerator) followed by
// the shuffle of `kind` and `map`; null when there is none.
FrameConverter FusedWithShuffle(FrameConverter first, const std::int32_t map[4], std::int32_t kind);

// True when `converter`, run without an accelerator, converts each row on its own, so that a
// block may be converted as several blocks of fewer rows with the same bytes.
bool IsRowLocal(FrameConverter converter);
