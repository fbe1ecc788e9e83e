// A stand-in for the optional image-processing library: it exports the entry points the
// converters call, records each call, and either answers a chosen failure or "converts" by
// filling the destination block with a marker byte. Built twice: complete, and without
// CbYCr422ToBGR_8u_C2C4R (FAKE_ACCELERATOR_PARTIAL).
#include <cstdint>
#include <cstring>

#include "platform/types.h"
#include "streams/DynlibIpp.h"

namespace {

// Written to each destination byte of a converted block, so that block stands out from bytes left
// alone.
constexpr std::uint8_t kMarker = 0x42;

// Calls per entry point, indexed by the kIpp constants. The counts add up until
// FakeAccelerator_Reset clears them.
std::int32_t g_calls[kDynlibIppFunctionCount];
// The answer of every entry point. Zero means success and fills the destination; any other value
// is returned with the destination untouched.
std::int32_t g_result = 0;
IppBlockSize g_last_size = {0, 0};
// Source stride, then destination stride. For planar images this is the stride of the first plane.
std::int32_t g_last_strides[2] = {0, 0};

// Records the call; true when the entry point is to "convert".
bool Enter(int index, IppBlockSize size, std::int32_t source_stride, std::int32_t destination_stride) {
  // Counted before the result is looked at, so a call that is answered with a failure is recorded
  // too.
  ++g_calls[index];
  g_last_size = size;
  g_last_strides[0] = source_stride;
  g_last_strides[1] = destination_stride;
  return g_result == 0;
}

// Only the pixels of each row are written and the padding up to the stride is kept: with a width
// of 2, 4 bytes per pixel and a stride of 12, each row gets 8 marker bytes and 4 stay as they
// were.
void Fill(std::uint8_t* destination, std::int32_t stride, IppBlockSize size, std::int32_t bytes_per_pixel) {
  for (std::int32_t y = 0; y < size.height; ++y) {
    // The offset is computed in 64 bits, so a large image does not overflow it and a negative
    // stride steps backwards through memory.
    std::memset(destination + static_cast<std::int64_t>(y) * stride, kMarker,
                static_cast<std::size_t>(size.width) * static_cast<std::size_t>(bytes_per_pixel));
  }
}

// Common body of the entry points with one source and one destination plane. The source is never
// read; bytes_per_pixel is that of the destination format.
std::int32_t Packed(int index, const std::uint8_t*, std::int32_t source_stride, std::uint8_t* destination,
                    std::int32_t destination_stride, IppBlockSize size, std::int32_t bytes_per_pixel) {
  if (Enter(index, size, source_stride, destination_stride)) Fill(destination, destination_stride, size, bytes_per_pixel);
  return g_result;
}

}  // namespace

// Sets the answer for all later calls as well as clearing the counts, so it has to run before the
// calls that a test wants to count.
PLAT_EXPORT_C void FakeAccelerator_Reset(std::int32_t result) {
  std::memset(g_calls, 0, sizeof g_calls);
  g_result = result;
  g_last_size = {0, 0};
}

// An index outside the table gives -1, which cannot be mistaken for an entry point that was called
// 0 times.
PLAT_EXPORT_C std::int32_t FakeAccelerator_Calls(std::int32_t index) {
  return index >= 0 && index < kDynlibIppFunctionCount ? g_calls[index] : -1;
}

// Reports the most recent call to any entry point, failed ones included. All four pointers must be
// valid, since they are written unconditionally.
PLAT_EXPORT_C void FakeAccelerator_LastCall(std::int32_t* width, std::int32_t* height, std::int32_t* source_stride,
                                           std::int32_t* destination_stride) {
  *width = g_last_size.width;
  *height = g_last_size.height;
  *source_stride = g_last_strides[0];
  *destination_stride = g_last_strides[1];
}

// The channel order and the fill value are ignored; only the 4-byte destination pixel matters
// here.
PLAT_EXPORT_C std::int32_t SwapChannels_8u_C3C4R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                                 std::int32_t ds, IppBlockSize size, const std::int32_t[4],
                                                 std::uint8_t) {
  return Packed(kIppSwapChannels_8u_C3C4R, s, ss, d, ds, size, 4);
}

// Same path with 3 destination bytes per pixel, so a width of 10 fills 30 bytes in each row.
PLAT_EXPORT_C std::int32_t SwapChannels_8u_C4C3R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                                 std::int32_t ds, IppBlockSize size, const std::int32_t[3]) {
  return Packed(kIppSwapChannels_8u_C4C3R, s, ss, d, ds, size, 3);
}

PLAT_EXPORT_C std::int32_t SwapChannels_8u_C3R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                               std::int32_t ds, IppBlockSize size, const std::int32_t[3]) {
  return Packed(kIppSwapChannels_8u_C3R, s, ss, d, ds, size, 3);
}

PLAT_EXPORT_C std::int32_t YCbCr422ToBGR_8u_C2C4R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                                  std::int32_t ds, IppBlockSize size, std::uint8_t) {
  return Packed(kIppYCbCr422ToBGR_8u_C2C4R, s, ss, d, ds, size, 4);
}

#ifndef FAKE_ACCELERATOR_PARTIAL
// In the partial build this name is not exported, so looking it up fails while the other entry
// points are still found.
PLAT_EXPORT_C std::int32_t CbYCr422ToBGR_8u_C2C4R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                                  std::int32_t ds, IppBlockSize size, std::uint8_t) {
  return Packed(kIppCbYCr422ToBGR_8u_C2C4R, s, ss, d, ds, size, 4);
}
#endif

// The destination is packed 4:2:2, which averages 2 bytes per pixel.
PLAT_EXPORT_C std::int32_t BGRToCbYCr422_8u_AC4C2R(const std::uint8_t* s, std::int32_t ss, std::uint8_t* d,
                                                   std::int32_t ds, IppBlockSize size) {
  return Packed(kIppBGRToCbYCr422_8u_AC4C2R, s, ss, d, ds, size, 2);
}

// The source is three planes, so this calls Enter itself and records the stride of the first plane
// as the source stride.
PLAT_EXPORT_C std::int32_t YCrCb420ToCbYCr422_8u_P3C2R(const std::uint8_t* const[3], const std::int32_t steps[3],
                                                       std::uint8_t* d, std::int32_t ds, IppBlockSize size) {
  if (Enter(kIppYCrCb420ToCbYCr422_8u_P3C2R, size, steps[0], ds)) Fill(d, ds, size, 2);
  return g_result;
}

namespace {
// Common body of the two conversions to planar 4:2:0, which differ only in the index they are
// counted under. The first plane is filled at full size, the other two at half size, with one byte
// per sample.
std::int32_t To420(int index, std::int32_t ss, std::uint8_t* const planes[3], const std::int32_t steps[3],
                   IppBlockSize size) {
  if (Enter(index, size, ss, steps[0])) {
    Fill(planes[0], steps[0], size, 1);
    // Integer division rounds down: 6 by 4 pixels give 3 by 2 samples, and 5 by 3 give 2 by 1.
    const IppBlockSize half = {size.width / 2, size.height / 2};
    Fill(planes[1], steps[1], half, 1);
    Fill(planes[2], steps[2], half, 1);
  }
  return g_result;
}
}  // namespace

PLAT_EXPORT_C std::int32_t YCbCr422ToYCrCb420_8u_C2P3R(const std::uint8_t*, std::int32_t ss,
                                                       std::uint8_t* const planes[3], const std::int32_t steps[3],
                                                       IppBlockSize size) {
  return To420(kIppYCbCr422ToYCrCb420_8u_C2P3R, ss, planes, steps, size);
}

PLAT_EXPORT_C std::int32_t CbYCr422ToYCrCb420_8u_C2P3R(const std::uint8_t*, std::int32_t ss,
                                                       std::uint8_t* const planes[3], const std::int32_t steps[3],
                                                       IppBlockSize size) {
  return To420(kIppCbYCr422ToYCrCb420_8u_C2P3R, ss, planes, steps, size);
}
