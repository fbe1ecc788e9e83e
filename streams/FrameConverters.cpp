/*
 * Converts whole frames between pixel layouts, row by row through the line kernels or in one call
 * to the optional accelerator library. Most converters share one signature, so they can be passed
 * around as FrameConverter values and chained. Rows runs one kernel over a block, RowsThrough422
 * chains two kernels through a single 4:2:2 row, and Legs chains two whole converters through a
 * temporary image. Where a row kernel exists, a missing or failing accelerator entry falls back to
 * it; the 4:2:0 conversions have none and depend on the library. The functions at the end tell a
 * caller which converters can be fused, need the library or may be split by rows.
 */
#include "streams/FrameConverters.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "streams/DynlibIpp.h"
#include "streams/LineKernels.h"

namespace {

using u8 = std::uint8_t;

u8* Row(void* base, std::int32_t stride, std::int64_t y) { return static_cast<u8*>(base) + y * stride; }
const u8* Row(const void* base, std::int32_t stride, std::int64_t y) {
  return static_cast<const u8*>(base) + y * stride;
}

// Negative sizes count as empty as well, which keeps them away from the casts to size_t that size
// the temporary buffers.
bool Empty(std::int32_t width, std::int32_t height) { return width <= 0 || height <= 0; }

// The row template: `kernel` over every row.
void Rows(LineKernel kernel, void* destination, std::int32_t destination_stride, const void* source,
          std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  for (std::int64_t y = 0; y < height; ++y) {
    kernel(Row(destination, destination_stride, y), Row(source, source_stride, y), width);
  }
}

// Two kernels through an 8-bit 4:2:2 row held in cache: row by row, the first into the
// temporary row and the second from it, with the same bytes as two whole-block passes.
void RowsThrough422(LineKernel first, LineKernel second, void* destination, std::int32_t destination_stride,
                    const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  // One row at 2 bytes a pixel, 3840 bytes for a width of 1920, serves the whole block. Each pass
  // overwrites it, so the second kernel must finish with a row before the first starts the next.
  const auto row = std::make_unique<u8[]>(2 * static_cast<std::size_t>(width));
  for (std::int64_t y = 0; y < height; ++y) {
    first(row.get(), Row(source, source_stride, y), width);
    second(Row(destination, destination_stride, y), row.get(), width);
  }
}

// The two-leg template with whole-block legs: a temporary 8-bit 4:2:2 image (stride 2 x
// width), zeroed so that a leg that writes nothing leaves no stale bytes.
void Legs(FrameConverter first, FrameConverter second, DynlibIpp* accelerator, void* destination,
          std::int32_t destination_stride, const void* source, std::int32_t source_stride, std::int32_t width,
          std::int32_t height) {
  if (Empty(width, height)) return;
  // The temporary image is packed without padding: 1920 x 1080 takes a stride of 3840 and
  // 4,147,200 bytes. The first leg writes with this stride and the second must read with the same
  // one.
  const std::int32_t stride = 2 * width;
  const auto temporary = std::make_unique<u8[]>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  // Both legs get the accelerator and decide for themselves whether to use it, so one may run in
  // the library and the other through its kernels.
  first(accelerator, temporary.get(), stride, source, source_stride, width, height);
  second(accelerator, destination, destination_stride, temporary.get(), stride, width, height);
}

// v210 rows to BGRA (RGBA): in one pass where the kernel set has one, else through an 8-bit
// 4:2:2 row.
void V210ToPixelRows(bool rgba, void* destination, std::int32_t destination_stride, const void* source,
                     std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  const LineKernelSet& set = ActiveLineKernels();
  // A null member means that the active kernel set has no one-pass form, and the two-kernel route
  // below takes over.
  if (const LineKernel one_pass = rgba ? set.v210_RGBA : set.v210_BGRA) {
    Rows(one_pass, destination, destination_stride, source, source_stride, width, height);
    return;
  }
  RowsThrough422(ConvertLine_v210_2vuy, rgba ? ConvertLine_2vuy_RGBA : ConvertLine_2vuy_BGRA, destination,
                 destination_stride, source, source_stride, width, height);
}

template <class Fn>
Fn Entry(DynlibIpp* accelerator, std::int32_t index) {
  // The cast is unchecked: Fn must be the signature that belongs to the index, or the call would
  // pass the wrong arguments. A null accelerator gives a null entry, so callers need only one
  // test.
  return accelerator == nullptr ? nullptr : reinterpret_cast<Fn>(accelerator->GetFunction(index));
}

IppBlockSize Size(std::int32_t width, std::int32_t height) { return {width, height}; }

// True when the accelerator converted the 4:2:2 block to BGRA.
bool Accelerated422ToBGRA(DynlibIpp* accelerator, std::int32_t index, void* destination,
                          std::int32_t destination_stride, const void* source, std::int32_t source_stride,
                          std::int32_t width, std::int32_t height) {
  // Any answer other than 0 counts as not converted. The caller then runs its kernels over the
  // whole block, which also replaces whatever a failed call had written. The 255 makes the output
  // opaque.
  const auto fn = Entry<Ipp422ToBGRAFn>(accelerator, index);
  return fn != nullptr && fn(static_cast<const u8*>(source), source_stride, static_cast<u8*>(destination),
                             destination_stride, Size(width, height), 255) == 0;
}

// The three contiguous planes (Y, Cr, Cb) of a YV12 image at `base`, and their steps.
struct Planes420 {
  // The order Y, Cr, Cb is the one the 4:2:0 entry points expect; swapping the last two would
  // exchange red and blue differences.
  u8* planes[3];
  std::int32_t steps[3];
};
Planes420 PlanesOf(const void* base, std::int32_t width, std::int32_t height) {
  // The const is cast away because one helper describes both sources and destinations. As a
  // source, the planes are handed on as pointers to const.
  u8* y = static_cast<u8*>(const_cast<void*>(base));
  // The planes follow each other without padding. For 1920 x 1080, luma takes 2,073,600 bytes, Cr
  // starts there, and Cb starts 518,400 bytes later at 2,592,000; the steps are 1920, 960 and 960.
  const std::int64_t luma = std::int64_t{width} * height;
  return {{y, y + luma, y + luma + luma / 4}, {width, width / 2, width / 2}};
}

void Swap16Row(void* destination, const void* source, std::int32_t width) {
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  for (std::int64_t x = 0; x < width; ++x) {
    // Both bytes are read before either is written, so source and destination may be the same row.
    // ConvertFrame_BGRA_YUY2 relies on this.
    const u8 a = s[2 * x], b = s[2 * x + 1];
    d[2 * x] = b;
    d[2 * x + 1] = a;
  }
}

void Swap32Row(void* destination, const void* source, std::int32_t width) {
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  for (std::int64_t x = 0; x < width; ++x) {
    // All four bytes are copied out first, so reversing a row onto itself works too.
    const u8 p[4] = {s[4 * x], s[4 * x + 1], s[4 * x + 2], s[4 * x + 3]};
    d[4 * x] = p[3];
    d[4 * x + 1] = p[2];
    d[4 * x + 2] = p[1];
    d[4 * x + 3] = p[0];
  }
}

void TextRow(void* destination, const void* source, std::int32_t width) {
  static constexpr char kRamp[] = " .;-+%@#";
  const u8* s = static_cast<const u8*>(source);
  u8* d = static_cast<u8*>(destination);
  for (std::int64_t x = 0; x < width; ++x, s += 4) {
    // Green counts fully, blue and red by half, so the sum is at most 255 + 127 + 127 = 509 and
    // the index at most 7, the last of the eight characters. A mid grey of 128 gives 256 / 64 = 4,
    // a plus sign. Each 4-byte pixel becomes one byte.
    d[x] = static_cast<u8>(kRamp[(s[1] + s[0] / 2 + s[2] / 2) / 64]);
  }
}

// BGRA to 2vuy rows in the standard the block's height calls for.
LineKernel BGRATo422Kernel(std::int32_t height) {
  // 576 rows still take BT.601 and 577 take BT.709. ConvertFrame_BGRA_2vuy splits at the same
  // height; the two must agree, or the standard would depend on the route taken.
  return height > 576 ? ConvertLine_BGRA_2vuy709 : ConvertLine_BGRA_2vuy601;
}

}  // namespace

// Rearranges bytes within pixels, where map[k] names the source byte for destination byte k. The
// kind picks the pixel sizes: 1 swaps the bytes of 16-bit units, 2 goes from 3 bytes to 4, 3 from
// 4 to 3, 4 from 3 to 3, 5 from 4 to 4, and 6 reverses 4 bytes. Kinds 1 and 6 ignore the map.
// Kinds 2 to 4 try the accelerator first and drop to the loop when the entry is absent or answers
// other than 0.
void ConvertFrame_RGB8Shuffle(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                              const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height,
                              std::uint8_t alpha, const std::int32_t map[4], std::int32_t kind) {
  if (Empty(width, height)) return;
  const u8* src = static_cast<const u8*>(source);
  u8* dst = static_cast<u8*>(destination);
  const IppBlockSize size = Size(width, height);
  if (kind == 2) {
    if (const auto fn = Entry<IppSwapC3C4Fn>(accelerator, kIppSwapChannels_8u_C3C4R)) {
      std::int32_t order[4];
      // Entries above 3 are lowered to 3, the value by which the library recognises the channel to
      // fill.
      for (int k = 0; k < 4; ++k) order[k] = std::min(map[k], 3);
      if (fn(src, source_stride, dst, destination_stride, size, order, 255) == 0) return;
    }
  } else if (kind == 3 || kind == 4) {
    const auto fn = Entry<IppSwap3Fn>(accelerator, kind == 3 ? kIppSwapChannels_8u_C4C3R : kIppSwapChannels_8u_C3R);
    if (fn != nullptr && fn(src, source_stride, dst, destination_stride, size, map) == 0) return;
  }
  // The own path. A map entry outside the source pixel reads as 0 (kinds 3 and 4) or marks
  // the alpha position (kind 2), so no byte outside a pixel is read.
  for (std::int64_t y = 0; y < height; ++y) {
    const u8* s = Row(src, source_stride, y);
    u8* d = Row(dst, destination_stride, y);
    switch (kind) {
      case 1: Swap16Row(d, s, width); break;
      case 2: {
        // With map {2, 1, 0, 3} the position is 3, and each pixel becomes s[2], s[1], s[0], alpha.
        // If several entries lie outside 0 to 2, the last gets the alpha and the others 0; if none
        // does, no alpha is written.
        int alpha_at = -1;
        for (int k = 0; k < 4; ++k) {
          if (map[k] < 0 || map[k] > 2) alpha_at = k;
        }
        for (std::int64_t x = 0; x < width; ++x, s += 3, d += 4) {
          for (int k = 0; k < 4; ++k) d[k] = (map[k] >= 0 && map[k] <= 2) ? s[map[k]] : 0;
          if (alpha_at >= 0) d[alpha_at] = alpha;
        }
        break;
      }
      case 3:
      case 4: {
        const int in = kind == 3 ? 4 : 3;
        for (std::int64_t x = 0; x < width; ++x, s += in, d += 3) {
          // Bytes are written while the pixel is still being read, so unlike the swap rows this
          // needs a destination separate from the source.
          for (int k = 0; k < 3; ++k) d[k] = (map[k] >= 0 && map[k] < in) ? s[map[k]] : 0;
        }
        break;
      }
      case 5: {
        // Masking keeps each index inside the 4-byte pixel: 4 reads byte 0 and -1 reads byte 3.
        const std::int32_t safe[4] = {map[0] & 3, map[1] & 3, map[2] & 3, map[3] & 3};
        ConvertLine_Shuffle4(d, s, width, safe);
        break;
      }
      case 6: Swap32Row(d, s, width); break;
      // An unknown kind leaves at the first row with nothing written.
      default: return;
    }
  }
}

void ConvertFrame_Copy(DynlibIpp*, void* destination, std::int32_t destination_stride, const void* source,
                       std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  // The row length comes from the strides, not the width, because the pixel size is not known
  // here. The smaller one keeps within both rows: strides of 7680 and 8192 copy 7680 bytes, row
  // padding included.
  const std::int32_t bytes = std::min(destination_stride, source_stride);
  if (bytes <= 0) return;
  for (std::int64_t y = 0; y < height; ++y) {
    ConvertLine_Copy(Row(destination, destination_stride, y), Row(source, source_stride, y), bytes);
  }
}

// Wraps one line kernel in the common converter signature. The accelerator parameter is left
// unnamed because these conversions run through their kernel alone.
#define VYX_ROWS_CONVERTER(name, kernel)                                                                  \
  void name(DynlibIpp*, void* destination, std::int32_t destination_stride, const void* source,           \
            std::int32_t source_stride, std::int32_t width, std::int32_t height) {                         \
    Rows(kernel, destination, destination_stride, source, source_stride, width, height);                   \
  }

// Names give the source layout first, then the destination. Case matters: r10k and R10k are
// different layouts with different kernels.
VYX_ROWS_CONVERTER(ConvertFrame_r10k_BGRA, ConvertLine_r10k_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_b48r, ConvertLine_BGRA_b48r)
VYX_ROWS_CONVERTER(ConvertFrame_b48r_BGRA, ConvertLine_b48r_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_R10k_BGRA, ConvertLine_R10k_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_R10k, ConvertLine_BGRA_R10k)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_r10k, ConvertLine_BGRA_r10k)
VYX_ROWS_CONVERTER(ConvertFrame_v210_YUY2, ConvertLine_v210_YUY2)
VYX_ROWS_CONVERTER(ConvertFrame_v210_2vuy, ConvertLine_v210_2vuy)
VYX_ROWS_CONVERTER(ConvertFrame_YUY2_v210, ConvertLine_YUY2_v210)
VYX_ROWS_CONVERTER(ConvertFrame_2vuy_v210, ConvertLine_2vuy_v210)
VYX_ROWS_CONVERTER(ConvertFrame_BGRF_r10k, ConvertLine_BGRF_r10k)
VYX_ROWS_CONVERTER(ConvertFrame_BGRF_BGRA, ConvertLine_BGRF_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_FRGB_r10k, ConvertLine_FRGB_r10k)
VYX_ROWS_CONVERTER(ConvertFrame_FRGB_BGRA, ConvertLine_FRGB_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_A64B_r10k, ConvertLine_A64B_r10k)
VYX_ROWS_CONVERTER(ConvertFrame_A64B_BGRA, ConvertLine_A64B_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_B64A_r10k, ConvertLine_B64A_r10k)
VYX_ROWS_CONVERTER(ConvertFrame_B64A_BGRA, ConvertLine_B64A_BGRA)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_BGRF, ConvertLine_BGRA_BGRF)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_FRGB, ConvertLine_BGRA_FRGB)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_A64B, ConvertLine_BGRA_A64B)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_B64A, ConvertLine_BGRA_B64A)
VYX_ROWS_CONVERTER(ConvertFrame_BGRA_TEXT, TextRow)
VYX_ROWS_CONVERTER(ConvertFrame_yuv2_2vuy, ConvertLine_yuv2_2vuy)
VYX_ROWS_CONVERTER(ConvertFrame_yuv2_YUY2, ConvertLine_yuv2_YUY2)
VYX_ROWS_CONVERTER(ConvertFrame_2vuy_yuv2, ConvertLine_2vuy_yuv2)
VYX_ROWS_CONVERTER(ConvertFrame_YUY2_yuv2, ConvertLine_YUY2_yuv2)
VYX_ROWS_CONVERTER(ConvertFrame_Swap16, Swap16Row)
VYX_ROWS_CONVERTER(ConvertFrame_Swap32, Swap32Row)

#undef VYX_ROWS_CONVERTER

void ConvertFrame_2vuy_BGRA(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // The size is tested before the accelerator is tried, so the library is not called for an empty
  // block.
  if (Empty(width, height)) return;
  if (Accelerated422ToBGRA(accelerator, kIppCbYCr422ToBGR_8u_C2C4R, destination, destination_stride, source,
                           source_stride, width, height)) {
    return;
  }
  Rows(ConvertLine_2vuy_BGRA, destination, destination_stride, source, source_stride, width, height);
}

void ConvertFrame_YUY2_BGRA(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  // YUY2 stores luma before chroma in each pair, the reverse of 2vuy, and therefore needs its own
  // entry point and its own kernel.
  if (Accelerated422ToBGRA(accelerator, kIppYCbCr422ToBGR_8u_C2C4R, destination, destination_stride, source,
                           source_stride, width, height)) {
    return;
  }
  Rows(ConvertLine_YUY2_BGRA, destination, destination_stride, source, source_stride, width, height);
}

void ConvertFrame_v210_BGRA(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  // Only the presence of the entry is tested here; the call itself happens in the second leg.
  // Should it fail there, ConvertFrame_2vuy_BGRA finishes from the temporary image with its
  // kernel.
  if (Entry<Ipp422ToBGRAFn>(accelerator, kIppCbYCr422ToBGR_8u_C2C4R) != nullptr) {
    // One accelerator call for the whole block needs the whole 4:2:2 image.
    Legs(ConvertFrame_v210_2vuy, ConvertFrame_2vuy_BGRA, accelerator, destination, destination_stride, source,
         source_stride, width, height);
    return;
  }
  V210ToPixelRows(false, destination, destination_stride, source, source_stride, width, height);
}

void ConvertFrame_BGRA_2vuy601(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                               const void* source, std::int32_t source_stride, std::int32_t width,
                               std::int32_t height) {
  if (Empty(width, height)) return;
  // This converter stays with BT.601 at any height; choosing by height is left to
  // ConvertFrame_BGRA_2vuy.
  const auto fn = Entry<IppBGRATo422Fn>(accelerator, kIppBGRToCbYCr422_8u_AC4C2R);
  if (fn != nullptr && fn(static_cast<const u8*>(source), source_stride, static_cast<u8*>(destination),
                          destination_stride, Size(width, height)) == 0) {
    return;
  }
  Rows(ConvertLine_BGRA_2vuy601, destination, destination_stride, source, source_stride, width, height);
}

void ConvertFrame_BGRA_2vuy(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // Taller blocks go straight to the BT.709 kernel, because the library entry is used only on the
  // BT.601 path. Both branches handle an empty block themselves.
  if (height > 576) {
    Rows(ConvertLine_BGRA_2vuy709, destination, destination_stride, source, source_stride, width, height);
  } else {
    ConvertFrame_BGRA_2vuy601(accelerator, destination, destination_stride, source, source_stride, width, height);
  }
}

void ConvertFrame_BGRA_YUY2(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  // The destination first holds 2vuy and is then swapped in place to YUY2, which spares a
  // temporary image. Until the loop ends, the rows not yet reached are still in the other byte
  // order.
  ConvertFrame_BGRA_2vuy(accelerator, destination, destination_stride, source, source_stride, width, height);
  for (std::int64_t y = 0; y < height; ++y) {
    u8* row = Row(destination, destination_stride, y);
    Swap16Row(row, row, width);
  }
}

void ConvertFrame_YV12_2vuy(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  const auto fn = Entry<Ipp420To422Fn>(accelerator, kIppYCrCb420ToCbYCr422_8u_P3C2R);
  // No row kernel covers 4:2:0, so without the entry point the destination keeps its old content.
  // RequiredAcceleratorEntry lets a caller find this out beforehand.
  if (fn == nullptr) return;
  // The source stride is ignored: the planes are located from width and height alone, so the image
  // must be packed without row padding.
  const Planes420 p = PlanesOf(source, width, height);
  fn(p.planes, p.steps, static_cast<u8*>(destination), destination_stride, Size(width, height));
}

namespace {
// Shared by both 4:2:2 to 4:2:0 converters; the index must match the byte order of the source. The
// destination is laid out as packed planes, which is why its callers drop the destination stride.
void To420(std::int32_t index, DynlibIpp* accelerator, void* destination, const void* source,
           std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  if (Empty(width, height)) return;
  const auto fn = Entry<Ipp422To420Fn>(accelerator, index);
  if (fn == nullptr) return;
  const Planes420 p = PlanesOf(destination, width, height);
  fn(static_cast<const u8*>(source), source_stride, p.planes, p.steps, Size(width, height));
}
}  // namespace

void ConvertFrame_2vuy_YV12(DynlibIpp* accelerator, void* destination, std::int32_t, const void* source,
                            std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  To420(kIppCbYCr422ToYCrCb420_8u_C2P3R, accelerator, destination, source, source_stride, width, height);
}

void ConvertFrame_YUY2_YV12(DynlibIpp* accelerator, void* destination, std::int32_t, const void* source,
                            std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  To420(kIppYCbCr422ToYCrCb420_8u_C2P3R, accelerator, destination, source, source_stride, width, height);
}

void ConvertFrame_yuv2_BGRA(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // As for v210, the whole-block route pays for a full temporary image only when the library can
  // take the second leg; otherwise a single row is enough.
  if (Entry<Ipp422ToBGRAFn>(accelerator, kIppCbYCr422ToBGR_8u_C2C4R) != nullptr) {
    Legs(ConvertFrame_yuv2_2vuy, ConvertFrame_2vuy_BGRA, accelerator, destination, destination_stride, source,
         source_stride, width, height);
    return;
  }
  RowsThrough422(ConvertLine_yuv2_2vuy, ConvertLine_2vuy_BGRA, destination, destination_stride, source,
                 source_stride, width, height);
}

namespace {
// BGRA to 4:2:2, then 4:2:2 to another layout: the accelerator takes the first leg of a block
// of 576 rows or fewer when it has the entry point; otherwise row by row.
void BGRAThrough422(FrameConverter second, LineKernel second_row, DynlibIpp* accelerator, void* destination,
                    std::int32_t destination_stride, const void* source, std::int32_t source_stride,
                    std::int32_t width, std::int32_t height) {
  // The height test mirrors ConvertFrame_BGRA_2vuy, which leaves the library aside above 576 rows.
  // A 1080-row block therefore goes row by row even with the library loaded, since a full
  // temporary image would gain nothing.
  if (height <= 576 && Entry<IppBGRATo422Fn>(accelerator, kIppBGRToCbYCr422_8u_AC4C2R) != nullptr) {
    Legs(ConvertFrame_BGRA_2vuy, second, accelerator, destination, destination_stride, source, source_stride, width,
         height);
    return;
  }
  RowsThrough422(BGRATo422Kernel(height), second_row, destination, destination_stride, source, source_stride, width,
                 height);
}
}  // namespace

void ConvertFrame_BGRA_yuv2(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // The converter and the kernel passed here must perform the same conversion, as the route taken
  // depends on the height and on the library.
  BGRAThrough422(ConvertFrame_2vuy_yuv2, ConvertLine_2vuy_yuv2, accelerator, destination, destination_stride, source,
                 source_stride, width, height);
}

void ConvertFrame_BGRA_v210(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  BGRAThrough422(ConvertFrame_2vuy_v210, ConvertLine_2vuy_v210, accelerator, destination, destination_stride, source,
                 source_stride, width, height);
}

void ConvertFrame_BGRA_YV12(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // Leaving early saves the first leg, whose 4:2:2 image could not be turned into planes without
  // this entry.
  if (Entry<Ipp422To420Fn>(accelerator, kIppCbYCr422ToYCrCb420_8u_C2P3R) == nullptr) return;
  Legs(ConvertFrame_BGRA_2vuy, ConvertFrame_2vuy_YV12, accelerator, destination, destination_stride, source,
       source_stride, width, height);
}

void ConvertFrame_YV12_BGRA(DynlibIpp* accelerator, void* destination, std::int32_t destination_stride,
                            const void* source, std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  // This test must come before Legs: without the entry the first leg writes nothing, and the
  // second would turn the zeroed temporary image into a frame over the destination.
  if (Entry<Ipp420To422Fn>(accelerator, kIppYCrCb420ToCbYCr422_8u_P3C2R) == nullptr) return;
  Legs(ConvertFrame_YV12_2vuy, ConvertFrame_2vuy_BGRA, accelerator, destination, destination_stride, source,
       source_stride, width, height);
}

void ConvertFrame_v210_RGBA(DynlibIpp*, void* destination, std::int32_t destination_stride, const void* source,
                            std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  V210ToPixelRows(true, destination, destination_stride, source, source_stride, width, height);
}

void ConvertFrame_2vuy_RGBA(DynlibIpp*, void* destination, std::int32_t destination_stride, const void* source,
                            std::int32_t source_stride, std::int32_t width, std::int32_t height) {
  Rows(ConvertLine_2vuy_RGBA, destination, destination_stride, source, source_stride, width, height);
}

// Finds one converter that does the work of `first` followed by a shuffle. It answers only for
// kind 5 with map {2, 1, 0, 3}, which exchanges red and blue and keeps alpha, after v210 or 2vuy
// to BGRA. Null means that the caller has to run the two steps separately.
FrameConverter FusedWithShuffle(FrameConverter first, const std::int32_t map[4], std::int32_t kind) {
  const bool swap_rb = kind == 5 && map[0] == 2 && map[1] == 1 && map[2] == 0 && map[3] == 3;
  if (!swap_rb) return nullptr;
  if (first == ConvertFrame_v210_BGRA) return ConvertFrame_v210_RGBA;
  if (first == ConvertFrame_2vuy_BGRA) return ConvertFrame_2vuy_RGBA;
  return nullptr;
}

// Gives the index of the library entry without which a converter writes nothing, or -1 when it can
// work without the library. BGRA to YV12 passes through 2vuy, so it shares the 2vuy entry. A new
// converter without a kernel fallback has to be added here.
std::int32_t RequiredAcceleratorEntry(FrameConverter converter) {
  if (converter == ConvertFrame_YV12_2vuy || converter == ConvertFrame_YV12_BGRA) {
    return kIppYCrCb420ToCbYCr422_8u_P3C2R;
  }
  if (converter == ConvertFrame_2vuy_YV12 || converter == ConvertFrame_BGRA_YV12) {
    return kIppCbYCr422ToYCrCb420_8u_C2P3R;
  }
  if (converter == ConvertFrame_YUY2_YV12) return kIppYCbCr422ToYCrCb420_8u_C2P3R;
  return -1;
}

bool IsRowLocal(FrameConverter converter) {
  // The BGRA to 4:2:2 family picks its standard by the block's height; the 4:2:0 converters
  // address whole planes.
  const FrameConverter whole_block[] = {ConvertFrame_BGRA_2vuy, ConvertFrame_BGRA_YUY2, ConvertFrame_BGRA_yuv2,
                                        ConvertFrame_BGRA_v210, ConvertFrame_BGRA_YV12, ConvertFrame_YV12_BGRA,
                                        ConvertFrame_YV12_2vuy, ConvertFrame_2vuy_YV12, ConvertFrame_YUY2_YV12};
  return std::find(std::begin(whole_block), std::end(whole_block), converter) == std::end(whole_block);
}
